// Script calls through the control's IDispatch, as a page's script engine makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <string>

#include "control/method_table.h"
#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

// Drives the control only through IDispatch and checks name lookup, argument conversion, error
// codes, returned strings and the type description. SetUp gives each test its own control, so no
// test depends on calls made by another. Calls go in by name through call, or by dispatch id
// through call_id where a test needs an id or named arguments that a plain call would not give.
// The tests then look at the HRESULT, the result variant and, for failures, the index of the
// offending argument.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = OcxModule::get().create_control();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use control_
    // without a null check.
    ASSERT_TRUE(control_);
  }
  win32::ComPtr<IDispatch> control_;
};

// The length comes from the BSTR's own prefix, so embedded nulls survive. A null BSTR gives the
// placeholder, while an allocated empty one gives an empty string.
std::wstring text_of(const CallResult& r) {
  if (r.value->vt != VT_BSTR || !r.value->bstrVal) return L"<not a string>";
  return std::wstring(r.value->bstrVal, SysStringLen(r.value->bstrVal));
}

std::wstring wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
  // Every method of the table by its name as written, in lower and in upper case, with each of
  // its parameters by name.
  for (const MethodEntry& m : MethodTable()) {
    std::wstring written = wide(m.name), lower = written, upper = written;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    for (const std::wstring& n : {written, lower, upper}) {
      DISPID id = 0;
      LPOLESTR name = const_cast<LPOLESTR>(n.c_str());
      EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK)
          << m.name;
      EXPECT_EQ(id, m.id) << m.name;
    }
    for (int p = 0; p < m.arg_count; ++p) {
      std::wstring arg = wide(m.arg_names[p]);
      LPOLESTR names[] = {const_cast<LPOLESTR>(written.c_str()), const_cast<LPOLESTR>(arg.c_str())};
      DISPID ids[2] = {};
      EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), S_OK)
          << m.name << " " << m.arg_names[p];
      EXPECT_EQ(ids[1], p) << m.name << " " << m.arg_names[p];
    }
  }
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"KVIO_GetHttpStrings"),
                        const_cast<LPOLESTR>(L"游戏")};
  for (LPOLESTR n : unknown) {
    DISPID id = 0;
    EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
  }
  // Parameter names map to their positions; one the method does not have is unknown.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"KVSIO_PopupWarning"), const_cast<LPOLESTR>(L"lptext"),
                      const_cast<LPOLESTR>(L"lpCaption"), const_cast<LPOLESTR>(L"lpName")};
  DISPID ids[4] = {};
  EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids),
            DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, FragmentsComeBackAsFreshStringsInTheAnsiCodePage) {
  CallResult caption = call(control_.get(), L"KVIO_GetHttpString", {2});
  ASSERT_EQ(caption.hr, S_OK);
  EXPECT_EQ(text_of(caption), L"<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>");

  CallResult again = call(control_.get(), L"KVIO_GetHttpString", {2});
  // Both results are still alive here; had the first been freed, its address could be reused and
  // the comparison would prove nothing.
  EXPECT_NE(again.value->bstrVal, caption.value->bstrVal);  // a new BSTR per call
  EXPECT_EQ(text_of(again), text_of(caption));

  for (long type : {0L, 1L}) {
    CallResult r = call(control_.get(), L"KVIO_GetHttpString", {type});
    ASSERT_EQ(r.hr, S_OK);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text_of(r).rfind(L"<style type='text/css'>", 0), 0u) << type;
  }
  // Other types: an empty string, not a missing one.
  for (long type : {3L, -1L}) {
    CallResult r = call(control_.get(), L"KVIO_GetHttpString", {type});
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.value->vt, VT_BSTR);
    // SysStringLen also returns 0 for a null BSTR, so the length check alone could not tell the
    // two apart.
    EXPECT_NE(r.value->bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(r.value->bstrVal), 0u);
  }
}

TEST_F(DispatchTest, ArgumentsAreConvertedAsScriptsPassThem) {
  std::wstring two = text_of(call(control_.get(), L"KVIO_GetHttpString", {2}));
  Arg as_text(L"2");
  Arg as_double;
  as_double->vt = VT_R8;
  as_double->dblVal = 2.0;
  Arg by_reference;  // what VBScript passes for a variable
  // The by-reference variant stores only a pointer to this one, so it has to outlive the call.
  Arg target(2);
  by_reference->vt = VT_BYREF | VT_VARIANT;
  by_reference->pvarVal = target.get();
  for (const Arg& a : {as_text, as_double}) {
    CallResult r = call(control_.get(), L"KVIO_GetHttpString", {a});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(text_of(r), two);
  }
  CallResult r = call(control_.get(), L"KVIO_GetHttpString", {by_reference});
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(text_of(r), two);
  by_reference->vt = VT_EMPTY;  // the target owns nothing of it

  // A property get is accepted as well as a method call, and so is a named argument.
  EXPECT_EQ(call(control_.get(), L"KVIO_GetHttpString", {2}, DISPATCH_PROPERTYGET).hr, S_OK);
  // The trailing list names the parameter each argument belongs to, here position 0, the method's
  // only one.
  CallResult named = call_id(control_.get(), 9, {Arg(2)}, DISPATCH_METHOD, {0});
  EXPECT_EQ(named.hr, S_OK);
  EXPECT_EQ(text_of(named), two);
}

TEST_F(DispatchTest, BadCallsGetTheStandardAnswers) {
  Arg missing;
  missing->vt = VT_ERROR;
  missing->scode = DISP_E_PARAMNOTFOUND;
  Arg null_value;
  null_value->vt = VT_NULL;
  // An object would convert through its default value; the methods take plain values only.
  auto value_object = win32::make_com_object<ValueObject>();
  Arg an_object;
  an_object->vt = VT_DISPATCH;
  // Detaching leaves the reference with the variant; otherwise the temporary ComPtr would release
  // it at the end of this statement.
  an_object->pdispVal = win32::ComPtr<IDispatch>(value_object.get()).detach();
  // Arguments are listed in script order, but arg_error counts in DISPPARAMS order, which is
  // reversed. With two arguments, an object in second place is reported as 0 and one in first
  // place as 1. An argument marked missing still counts as passed, so it gets past the count check
  // and fails as not optional.
  struct Case {
    const char* what;
    DISPID id;
    std::vector<Arg> args;
    WORD flags;
    HRESULT hr;
    UINT arg_error;  // 0xFFFFFFFF: not set
  } cases[] = {
      {"no argument", 9, {}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {"one too many", 9, {Arg(1), Arg(2)}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {"arguments to none", 4, {Arg(1)}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {"one of two", 11, {Arg(L"caption")}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT, 0xFFFFFFFF},
      {"an object", 9, {an_object}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, 0},
      {"an object second",
       11,
       {Arg(L"caption"), an_object},
       DISPATCH_METHOD,
       DISP_E_TYPEMISMATCH,
       0},
      {"an object first", 11, {an_object, Arg(L"text")}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, 1},
      {"not a number", 9, {Arg(L"abc")}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, 0},
      {"null", 9, {null_value}, DISPATCH_METHOD, DISP_E_TYPEMISMATCH, 0},
      {"marked missing", 9, {missing}, DISPATCH_METHOD, DISP_E_PARAMNOTOPTIONAL, 0},
      {"unknown id", 99, {}, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND, 0xFFFFFFFF},
      {"property put", 9, {Arg(1)}, DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND, 0xFFFFFFFF},
  };
  for (Case& c : cases) {
    CallResult r = call_id(control_.get(), c.id, c.args, c.flags);
    EXPECT_EQ(r.hr, c.hr) << c.what;
    EXPECT_EQ(r.arg_error, c.arg_error) << c.what;
    // A failed call must leave the result untouched, not half filled.
    EXPECT_EQ(r.value->vt, VT_EMPTY) << c.what;
  }
  // The count and the value are valid for this method, so only the unknown parameter position 5
  // can cause the failure.
  CallResult bad_name = call_id(control_.get(), 9, {Arg(1)}, DISPATCH_METHOD, {5});
  EXPECT_EQ(bad_name.hr, DISP_E_PARAMNOTFOUND);
  win32::Variant result;
  DISPPARAMS none = {};
  // Invoke is called directly to pass an interface id other than IID_NULL. The empty argument list
  // alone would give DISP_E_BADPARAMCOUNT, so this answer also shows that the interface id is
  // checked first.
  EXPECT_EQ(
      control_->Invoke(9, IID_IDispatch, 0, DISPATCH_METHOD, &none, result.get(), nullptr, nullptr),
      DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, TheSortAnswersAnEmptyStringWhileTheStatisticsSocketIsClosed) {
  // No role was selected in this process, so the statistics client never opened its socket.
  CallResult r = call(control_.get(), L"KVCIO_GameSortClick", {Arg(L"Alpha*Beta*")});
  ASSERT_EQ(r.hr, S_OK);
  ASSERT_EQ(r.value->vt, VT_BSTR);
  EXPECT_NE(r.value->bstrVal, nullptr);
  EXPECT_EQ(SysStringLen(r.value->bstrVal), 0u);
}

TEST_F(DispatchTest, TheTypeDescriptionIsTheDispatchInterface) {
  UINT count = 0;
  EXPECT_EQ(control_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  win32::ComPtr<ITypeInfo> info;
  ASSERT_EQ(control_->GetTypeInfo(0, 0, info.put()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualIID(attr->guid, kDispatchIid));
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  // The attributes belong to the type info and must go back to it while info still holds that
  // object, before the pointer is reused below.
  info->ReleaseTypeAttr(attr);
  // With a count of 1, index 0 is the only valid one.
  EXPECT_EQ(control_->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
}

}  // namespace
}  // namespace vx::test
