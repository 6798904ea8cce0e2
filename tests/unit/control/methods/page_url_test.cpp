#include "control/page_url.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PageUrl, OnlyTheMenusOwnPagesMayScriptTheControl) {
  const char* server = "192.168.0.10";
  struct Case {
    const char* url;
    bool menu_page;
  } cases[] = {
      // Pages loaded from a file.
      {"file:///C:/gamemenu/index.htm", true},
      {"FILE:///Z:/HalvMenu/server.htm", true},
      {"file://192.168.0.10/share/menu.htm", true},
      {"file:////192.168.0.10/share/menu.htm", true},
      {"file:\\\\192.168.0.10\\share\\menu.htm", true},
      {"file://localhost/C:/gamemenu/index.htm", true},
      {"file://C:/gamemenu/index.htm", true},
      {"file:C:\\gamemenu\\index.htm", true},
      {"file:/C:/gamemenu/index.htm", true},
      // The café server, this machine, loopback addresses; any port, path, case.
      {"http://192.168.0.10/", true},
      {"http://192.168.0.10", true},
      {"https://192.168.0.10:8443/menu/index.htm?x=1#top", true},
      {"HTTP://192.168.0.10/Menu.htm", true},
      {"https://localhost/", true},
      {"http://LocalHost:80/index.htm", true},
      {"http://127.0.0.1:8080/", true},
      {"http://127.255.0.1/", true},
      {"http://[::1]:8080/", true},
      {"http://user:pass@192.168.0.10/", true},
      {"http://192.168.0.10\\menu.htm", true},
      // Everything else, shares of other machines included.
      {"file://evil.com/share/menu.htm", false},
      {"file:////evil.com/share/menu.htm", false},
      {"file:\\\\evil.com\\share\\menu.htm", false},
      {"file://192.168.0.100/share/menu.htm", false},
      {"file://///", false},
      {"http://evil.com/", false},
      {"https://evil.com/192.168.0.10/", false},
      {"http://192.168.0.10.evil.com/", false},
      {"http://192.168.0.100/", false},
      {"http://192.168.0.1/", false},
      {"http://192.168.0.10@evil.com/", false},
      {"http://localhost@evil.com/", false},
      {"http://localhost:80@evil.com/", false},
      {"http://evil.com\\@192.168.0.10/", false},
      {"http://evil.com#@localhost/", false},
      {"http://evil.com?@localhost/", false},
      {"http://localhost.evil.com/", false},
      {"http://evil.com/?u=http://localhost/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.256/", false},
      {"http://127.0.0/", false},
      {"http://127.0.0.1.5/", false},
      {"http://0x7f.0.0.1/", false},
      {"http://localhost:8o/", false},
      {"http:localhost/", false},
      {"http:///", false},
      {"ftp://192.168.0.10/", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"res://ieframe.dll/", false},
      {"mk:@MSITStore:C:\\x.chm::/a.htm", false},
      {" file:///C:/menu.htm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsMenuPageUrl(c.url, server), c.menu_page) << c.url;
  }
}

TEST(PageUrl, ServerAddressIsComparedWithoutRegardToCase) {
  EXPECT_TRUE(IsMenuPageUrl("http://MenuServer/index.htm", "menuserver"));
  EXPECT_TRUE(IsMenuPageUrl("http://menuserver/index.htm", "MENUSERVER"));
  EXPECT_FALSE(IsMenuPageUrl("http://menuserver2/index.htm", "menuserver"));
}

TEST(PageUrl, WithoutAServerAddressOnlyLocalPagesCount) {
  EXPECT_TRUE(IsMenuPageUrl("http://localhost/", ""));
  EXPECT_TRUE(IsMenuPageUrl("file:///C:/index.htm", ""));
  EXPECT_FALSE(IsMenuPageUrl("http://192.168.0.10/", ""));
  EXPECT_FALSE(IsMenuPageUrl("http:///", ""));
}

}  // namespace
}  // namespace vx
