// The type library a host finds through IProvideClassInfo: the scripting surface with its
// identifiers and help strings, read back in the ANSI code page.
#include <gtest/gtest.h>
#include <ocidl.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "control/control_identity.h"
#include "control/method_table.h"
#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

std::wstring wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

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
  // The class the registration writes and VantoraAdmin's check looks for.
  wchar_t clsid[40] = {};
  ASSERT_GT(StringFromGUID2(attr->guid, clsid, 40), 0);
  EXPECT_EQ(std::wstring(clsid), wide(identity::kControlClsid));
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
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
  ASSERT_EQ(library->GetDocumentation(-1, name.put(), help.put(), nullptr, file.put()), S_OK);
  EXPECT_STREQ(name.get(), L"VantoraOcxLib");
  EXPECT_STREQ(help.get(), L"VantoraOcx ActiveX 控件模块");
  EXPECT_NE(file.view().find(L"VantoraOcx.hlp"), std::wstring_view::npos) << file.get();
}

VARTYPE type_of(ArgType t) {
  switch (t) {
    case ArgType::kString:
      return VT_BSTR;
    case ArgType::kLong:
      return VT_I4;
    case ArgType::kBool:
      return VT_BOOL;
  }
  return VT_EMPTY;
}

VARTYPE type_of(ResultType t) {
  switch (t) {
    case ResultType::kNone:
      return VT_VOID;
    case ResultType::kString:
      return VT_BSTR;
    case ResultType::kLong:
      return VT_I4;
    case ResultType::kBool:
      return VT_BOOL;
  }
  return VT_EMPTY;
}

// What a script sees of each method (identifier, name, parameter names and types, result,
// help string) is what the method table answers to; no method is in one and not the other.
TEST_F(TypeLibraryTest, TheDefaultInterfaceIsTheMethodTable) {
  auto dispatch = implemented(IMPLTYPEFLAG_FDEFAULT);
  ASSERT_TRUE(dispatch);
  EXPECT_EQ(document(dispatch.get(), MEMBERID_NIL).help, L"VantoraOcx Control 的调度接口");
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualIID(attr->guid, kDispatchIid));
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  std::set<long> described;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(dispatch->GetFuncDesc(i, &f), S_OK) << i;
    const MethodEntry* m = FindMethodById(f->memid);
    if (!m) {
      ADD_FAILURE() << "the type library's method " << f->memid << " is not in the method table";
      dispatch->ReleaseFuncDesc(f);
      continue;
    }
    SCOPED_TRACE(m->name);
    described.insert(m->id);
    Documentation d = document(dispatch.get(), f->memid);
    EXPECT_EQ(d.name, wide(m->name));
    if (m->id != kDispidAboutBox) {
      EXPECT_EQ(d.help, L"方法" + d.name);
    }
    EXPECT_EQ(f->invkind, INVOKE_FUNC);
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, type_of(m->result));
    EXPECT_EQ(f->cParams, m->arg_count);
    BSTR names[1 + kMaxMethodArgs] = {};
    UINT count = 0;
    EXPECT_EQ(dispatch->GetNames(f->memid, names, 1 + kMaxMethodArgs, &count), S_OK);
    for (int p = 0; p < m->arg_count && p < f->cParams; ++p) {
      EXPECT_EQ(f->lprgelemdescParam[p].tdesc.vt, type_of(m->args[p])) << "parameter " << p;
      EXPECT_EQ(static_cast<UINT>(p) + 1 < count ? std::wstring(names[p + 1]) : L"",
                wide(m->arg_names[p]))
          << "parameter " << p;
    }
    for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
    dispatch->ReleaseFuncDesc(f);
  }
  dispatch->ReleaseTypeAttr(attr);
  for (const MethodEntry& m : MethodTable()) {
    EXPECT_EQ(described.count(m.id), 1u) << m.name << " is not in the type library";
  }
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
