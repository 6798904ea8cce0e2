// The type library a host finds through IProvideClassInfo: the scripting surface with its
// identifiers and help strings, read back in the ANSI code page.
#include <gtest/gtest.h>
#include <ocidl.h>

#include <map>
#include <string>
#include <string_view>

#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

// Both strings stay empty when the lookup fails, so a comparison with the expected text fails and
// no separate error is needed.
struct Documentation {
  std::wstring name, help;
};

// MEMBERID_NIL asks about the type itself, any other identifier about that member. The texts are
// copied before the BSTRs that hold them are freed.
Documentation document(ITypeInfo* info, MEMBERID id) {
  win32::Bstr name, help;
  Documentation d;
  if (SUCCEEDED(info->GetDocumentation(id, name.put(), help.put(), nullptr, nullptr))) {
    d.name = name.view();
    d.help = help.view();
  }
  return d;
}

// Starts from a live control as a host does and keeps the description of its class for the tests.
class TypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto control = OcxModule::get().create_control();
    ASSERT_TRUE(control);
    // The local control pointer ends with SetUp; this interface is a reference of its own and
    // keeps the object alive.
    class_info_ = query<IProvideClassInfo2>(control.get(), IID_IProvideClassInfo2);
    ASSERT_TRUE(class_info_);
    ASSERT_EQ(class_info_->GetClassInfo(coclass_.put()), S_OK);
  }
  // The interface of the class with these implementation flags.
  win32::ComPtr<ITypeInfo> implemented(int flags) {
    // The attributes belong to the type info and are given back to it below, whether or not an
    // interface was found.
    TYPEATTR* attr = nullptr;
    coclass_->GetTypeAttr(&attr);
    win32::ComPtr<ITypeInfo> found;
    for (UINT i = 0; attr && i < attr->cImplTypes && !found; ++i) {
      INT f = 0;
      HREFTYPE ref = 0;
      // The flags must be equal, not merely contain the wanted bits: a search for FDEFAULT alone
      // would otherwise also accept the event interface, which has FDEFAULT and FSOURCE.
      if (SUCCEEDED(coclass_->GetImplTypeFlags(i, &f)) && f == flags &&
          SUCCEEDED(coclass_->GetRefTypeOfImplType(i, &ref))) {
        // The reference is only a handle within this type info, which turns it into the
        // description of the interface.
        coclass_->GetRefTypeInfo(ref, found.put());
      }
    }
    coclass_->ReleaseTypeAttr(attr);
    return found;
  }

  win32::ComPtr<IProvideClassInfo2> class_info_;
  win32::ComPtr<ITypeInfo> coclass_;
};

TEST_F(TypeLibraryTest, TheLibraryAndTheClassAreDescribed) {
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass_->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualCLSID(attr->guid, kControlClsid));
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  // Other type flags may be set as well, so only this bit is tested.
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
  coclass_->ReleaseTypeAttr(attr);
  EXPECT_EQ(document(coclass_.get(), MEMBERID_NIL).name, L"VantoraOcx");
  EXPECT_EQ(document(coclass_.get(), MEMBERID_NIL).help, L"VantoraOcx Control");

  win32::ComPtr<ITypeLib> library;
  UINT index = 0;
  ASSERT_EQ(coclass_->GetContainingTypeLib(library.put(), &index), S_OK);
  TLIBATTR* lib = nullptr;
  ASSERT_EQ(library->GetLibAttr(&lib), S_OK);
  EXPECT_TRUE(IsEqualGUID(lib->guid, kLibraryId));
  EXPECT_EQ(lib->wMajorVerNum, 1);
  EXPECT_EQ(lib->wMinorVerNum, 0);
  EXPECT_EQ(lib->lcid, 0x409u);
  library->ReleaseTLibAttr(lib);
  win32::Bstr name, help, file;
  // The index -1 asks about the library itself and not about one of its types.
  ASSERT_EQ(library->GetDocumentation(-1, name.put(), help.put(), nullptr, file.put()), S_OK);
  EXPECT_STREQ(name.get(), L"VantoraOcxLib");
  EXPECT_STREQ(help.get(), L"VantoraOcx ActiveX 控件模块");
  // Only the file name is looked for, so a directory in front of it does not matter.
  EXPECT_NE(file.view().find(L"VantoraOcx.hlp"), std::wstring_view::npos) << file.get();
}

TEST_F(TypeLibraryTest, TheDefaultInterfaceNamesTheFifteenMethods) {
  auto dispatch = implemented(IMPLTYPEFLAG_FDEFAULT);
  ASSERT_TRUE(dispatch);
  EXPECT_EQ(document(dispatch.get(), MEMBERID_NIL).help, L"VantoraOcx Control 的调度接口");
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualIID(attr->guid, kDispatchIid));
  // Collected by name and compared as a whole, so a missing method, an extra one and a changed
  // identifier all fail.
  std::map<std::wstring, MEMBERID> methods;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    // A function that cannot be read is left out here and then shows up as missing in the
    // comparison.
    if (FAILED(dispatch->GetFuncDesc(i, &f))) continue;
    Documentation d = document(dispatch.get(), f->memid);
    methods[d.name] = f->memid;
    // The help text is a fixed prefix and the name, as in 方法TestFunc. AboutBox is left out of this
    // check.
    if (d.name != L"AboutBox") {
      EXPECT_EQ(d.help, L"方法" + d.name);
    }
    dispatch->ReleaseFuncDesc(f);
  }
  dispatch->ReleaseTypeAttr(attr);
  // AboutBox has the standard identifier DISPID_ABOUTBOX, -552. The others run from 1 to 14
  // without a gap, and callers that stored a number depend on it.
  std::map<std::wstring, MEMBERID> expected = {
      {L"AboutBox", -552},
      {L"KVCIO_LeftViewClick", 1},
      {L"KVCIO_TopPaneClick", 2},
      {L"KVCIO_ListItemClick", 3},
      {L"TestFunc", 4},
      {L"KVSIO_LeftViewClick", 5},
      {L"KVSIO_TopPaneClick", 6},
      {L"KVSIO_ListItemClick", 7},
      {L"KVIO_ISServerOrClient", 8},
      {L"KVIO_GetHttpString", 9},
      {L"KVCIO_EscF11KeyDown", 10},
      {L"KVSIO_PopupWarning", 11},
      {L"KVCIO_GameSortClick", 12},
      {L"KVSIO_MakeXMLPak", 13},
      {L"KVCIO_ChangeIEName", 14},
  };
  EXPECT_EQ(methods, expected);
}

TEST_F(TypeLibraryTest, TheEventInterfaceIsTheDefaultSourceAndEmpty) {
  GUID events = GUID_NULL;
  // The event interface is found in two ways, by asking the control directly and by the flags in
  // its class description, and both have to give the same identifier.
  ASSERT_EQ(class_info_->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
  EXPECT_TRUE(IsEqualIID(events, kEventsIid));
  auto source = implemented(IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  ASSERT_TRUE(source);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(source->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualIID(attr->guid, kEventsIid));
  // The interface is declared but has no events.
  EXPECT_EQ(attr->cFuncs, 0);
  source->ReleaseTypeAttr(attr);
  EXPECT_EQ(document(source.get(), MEMBERID_NIL).help, L"VantoraOcx Control 的事件接口");
}

}  // namespace
}  // namespace vx::test
