// Identifiers of the control module's resources, shared by the resource script and the code.
// Plain definitions only, so that both the resource compiler and portable code include it.
#pragma once

// Dialog templates.
#define IDD_ABOUTBOX_VANTORAOCX 1    // the about box
#define IDD_PROPPAGE_VANTORAOCX 200  // the property page
#define IDD_LISTCTRL_DLG 201         // the program association dialog

// Items of the property page and of the association dialog.
#define IDC_PROPPAGE_TEST 202  // "Test" on the property page
#define IDC_ASSOCIATE 202      // "关联程序" on the association dialog
#define IDC_LIST_UPPER 203
#define IDC_LIST_LOWER 205
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TEXT 1001
#define IDC_ABOUT_COPYRIGHT 1002

// Strings.
#define IDS_VANTORAOCX 1                // the control's type name
#define IDS_VANTORAOCX_PPG 2            // the property page's type name
#define IDS_VANTORAOCX_PPG_CAPTION 200  // the property page's caption

// Pictures.
#define IDI_ABOUTDLL 1
#define IDI_VANTORAOCX 2
#define IDB_VANTORAOCX 1  // the toolbox bitmap

// The type library.
#define IDR_TYPELIB 1
