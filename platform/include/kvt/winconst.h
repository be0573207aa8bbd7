// The numbers of the window system: messages, styles, notifications, keys and flags, with their
// Windows names and values.
//
// Two layouts follow the 16-bit programs this system serves: WM_COMMAND carries the control id
// in wParam and MAKELONG(control window, notification) in lParam, and EM_SETSEL/EM_GETSEL keep
// the selection as MAKELONG(start, end) in lParam. The control messages themselves (EM_, LB_,
// BM_) have the later numbers, so that they never meet a program's WM_USER messages.
#pragma once

#include <kvt/windef.h>

namespace kvt {

// ---- Window messages -----------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// GetMessage returns FALSE on taking this one, which is what ends a message loop; PostQuitMessage
// is the usual way to raise it, as the WM_DESTROY case of a main window does.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
// Comes before WM_CREATE during CreateWindow. A refusal of either makes CreateWindow return 0, so
// a procedure must be ready for both before its caller knows the handle.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
// Bounds of the keyboard range for the first and last arguments of PeekMessage and GetMessage.
// WM_KEYFIRST has the same number as WM_KEYDOWN, so one switch cannot have a case for both names.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
// A translated accelerator arrives with MAKELONG(0, 1) in lParam: window 0, high word 1. That high
// word equals LBN_SELCHANGE, so look at the low word before reading the high one as a
// notification.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
// Bounds of the mouse range, for filtering. WM_MOUSEFIRST is the number of WM_MOUSEMOVE, so a
// filter from here to WM_MOUSELAST takes in moves as well as buttons.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSELAST = 0x0209;
// FIRST and LAST repeat the numbers of INITIATE and EXECUTE, so that one range test, 0x03E0 to
// 0x03E8, recognises the whole DDE group. A message added to the group must stay inside these
// bounds.
constexpr UINT WM_DDE_FIRST = 0x03E0;
constexpr UINT WM_DDE_INITIATE = 0x03E0;
constexpr UINT WM_DDE_TERMINATE = 0x03E1;
constexpr UINT WM_DDE_ADVISE = 0x03E2;
constexpr UINT WM_DDE_UNADVISE = 0x03E3;
constexpr UINT WM_DDE_ACK = 0x03E4;
constexpr UINT WM_DDE_DATA = 0x03E5;
constexpr UINT WM_DDE_REQUEST = 0x03E6;
constexpr UINT WM_DDE_POKE = 0x03E7;
constexpr UINT WM_DDE_EXECUTE = 0x03E8;
constexpr UINT WM_DDE_LAST = 0x03E8;
// Start of the numbers a program may use for its own messages. Dialogs already use WM_USER + 0 and
// + 1 (DM_GETDEFID, DM_SETDEFID), so private messages sent to a dialog should start higher.
constexpr UINT WM_USER = 0x0400;

// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;
// WM_ACTIVATE
constexpr WPARAM WA_INACTIVE = 0;
// Both activating values are nonzero, so code that only asks whether the window became active
// compares with WA_INACTIVE; testing for WA_ACTIVE alone misses activation by a click.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;

// WM_NCHITTEST
constexpr int HTERROR = -2;
// Negative, so a hit-test result must be kept in a signed type: narrowed to a WORD, -1 becomes
// 0xFFFF and no longer equals this constant.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMENU = 5;
constexpr int HTBORDER = 18;

// Mouse key flags in wParam
constexpr WPARAM MK_LBUTTON = 0x0001;
// The MK_ values are separate bits and arrive combined: the left button held with Ctrl gives
// 0x0001 | 0x0008 = 0x0009. Test with &, not ==.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// ---- Styles --------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit of the style. GetWindowLong returns a signed LONG, so a popup's style comes back
// negative; convert it to DWORD or test it with &, never with > 0. WS_OVERLAPPED is 0 and cannot
// be tested with & at all: it is the absence of WS_POPUP and WS_CHILD.
constexpr DWORD WS_POPUP = 0x80000000;
// Changes the meaning of CreateWindow's menu argument, which is the control id for a child.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A window with only a border gives a
// nonzero result for style & WS_CAPTION, so a caption test has to be (style & WS_CAPTION) ==
// WS_CAPTION.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX below. Whether
// the window is a control or a framed window decides the reading, so check that before testing
// either bit.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. It lacks WS_VISIBLE, so a window made with it stays hidden until
// ShowWindow.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Comes to 0x80880000. It has WS_BORDER but not WS_DLGFRAME, hence no full WS_CAPTION.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Coordinates are passed as int, so the 16-bit pattern is given with its sign extended. A plain
// 0x8000 would be 32768 and would not compare equal.
constexpr int CW_USEDEFAULT = -32768;  // 0x8000 as a 16-bit coordinate

// The CS_ values are bits for WNDCLASS::style; redrawing on a change of either dimension is
// CS_HREDRAW | CS_VREDRAW = 0x0003.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Dialog styles
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
// The DS_ bits lie in the low half of the style and the WS_ bits in the high half, so they combine
// freely: the default of DialogTemplate, WS_POPUP | DS_MODALFRAME, is 0x80000080.
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// Buttons
constexpr DWORD BS_PUSHBUTTON = 0x00;
// The button kinds up to BS_OWNERDRAW are numbers, not bits: BS_AUTOCHECKBOX (3) contains the bits
// of BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask with BS_TYPEMASK, then compare with ==.
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_TYPEMASK = 0x0F;
// A true flag outside BS_TYPEMASK: an automatic check box with its text on the left is 0x23, and
// 0x23 & 0x0F still gives BS_AUTOCHECKBOX.
constexpr DWORD BS_LEFTTEXT = 0x20;

// Statics
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
// Isolates the static's kind, which is a number like a button's kind. SS_NOPREFIX lies outside the
// mask and is tested by itself.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;

// Edits
constexpr DWORD ES_LEFT = 0x0000;
// Alignment sits in the low two bits, and ES_LEFT is 0, so left alignment shows only as the
// absence of both ES_CENTER and ES_RIGHT.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;

// List boxes
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
// Mixes list box bits with window bits, 0x00A00003 in all. LBS_SORT is among them, so an added
// string need not land at the end; use the index LB_ADDSTRING returns.
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// ---- Control notifications (HIWORD of WM_COMMAND's lParam) --------------------------------
constexpr WORD BN_CLICKED = 0;
// Codes are distinct only within one control class: 5 is also LBN_KILLFOCUS. A WM_COMMAND handler
// therefore has to settle the control id before it interprets the notification.
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
// The 16-bit form of -2. As a WORD it is 65534 and does not equal the LRESULT LB_ERRSPACE, so the
// two names are not interchangeable.
constexpr WORD LBN_ERRSPACE = 0xFFFE;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Control messages ----------------------------------------------------------------------
constexpr UINT EM_GETSEL = 0x00B0;  // returns MAKELONG(start, end)
// Start goes in the low word: selecting from 2 to 5 passes 0x00050002, and MAKELONG(0, 0xFFFF) =
// 0xFFFF0000 selects everything. Swapping the halves changes the range.
constexpr UINT EM_SETSEL =
    0x00B1;  // lParam MAKELONG(start, end); an end of 0xFFFF or -1 means the end
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;  // wParam the limit (0: the largest)
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;  // the masking character, 0 for none

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// The third state is nonzero too, so a plain truth test takes it for checked; compare with
// BST_CHECKED where a button can have three states.
constexpr UINT BST_INDETERMINATE = 2;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
// The index travels in lParam here, unlike LB_SETCURSEL, which takes it in wParam. This message
// serves multiple-selection lists, LB_SETCURSEL single-selection ones.
constexpr UINT LB_SETSEL = 0x0185;  // wParam select, lParam the index (-1: every item)
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// Ask LB_GETTEXTLEN first, and check its result before adding 1 for the NUL: LB_ERR + 1 is 0,
// which would give an empty buffer instead of a visible failure.
constexpr UINT LB_GETTEXT = 0x0189;  // lParam a buffer of LB_GETTEXTLEN + 1 bytes
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_DIR = 0x018D;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
// LB_GETSELCOUNT gives the room needed. The elements are of type int, not 16-bit words as in
// programs of that era.
constexpr UINT LB_GETSELITEMS = 0x0191;  // wParam the room, lParam an int array
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_OKAY = 0;
// Index 0 is a valid answer and equals LB_OKAY, so failure has to be tested as a negative value
// and not as zero.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// Dialog manager
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks a real answer to DM_GETDEFID in the high word, with the id in the low word: default button
// 1 gives 0x534B0001. Without the mark, the low word is no id.
constexpr WORD DC_HASDEFID = 0x534B;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Same bit as DLGC_WANTALLKEYS, so an answer to WM_GETDLGCODE cannot tell the two apart. The DLGC_
// values are bits, and a control may return several together.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// The button ids start at 1, so a MessageBox answer used as a truth value is true even for
// IDCANCEL and IDNO; compare it with the id that is wanted.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- Keys ----------------------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key. Letters and digits have no names here because their key numbers are their uppercase
// character codes, as in {FVIRTKEY | FCONTROL, 'O', 101}.
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The function keys are consecutive, so key n is VK_F1 + n - 1: F10 is 0x70 + 9 = 0x79.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
// One number stands for many characters, so the virtual key alone cannot tell a comma from a
// slash; the character itself is needed, as in MSG::key_char or an accelerator without FVIRTKEY.
constexpr int VK_OEM_CHAR = 0xDF;  // every printable character that is neither letter nor digit

// ---- Message boxes -------------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
// A message box style is packed into fields, each with its own mask. MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x0124, which splits into 0x0004, 0x0020 and 0x0100. Values inside a field are
// numbers: MB_ICONEXCLAMATION (0x30) has the bits of both MB_ICONHAND and MB_ICONQUESTION, so mask
// before comparing.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// ---- Showing and placing windows -----------------------------------------------------------
constexpr int SW_HIDE = 0;
// The SW_ values are numbers, not bits, and must not be combined. Some names share one:
// SW_SHOWNORMAL with SW_NORMAL, SW_SHOWMAXIMIZED with SW_MAXIMIZE.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// The SWP_NO flags switch parts of SetWindowPos off, so passing 0 moves, resizes and reorders. To
// show a window and change nothing else about its place, pass NOSIZE | NOMOVE | NOZORDER |
// SHOWWINDOW = 0x0047.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr HWND HWND_TOP = 0;
// A position for the `after` argument of SetWindowPos, not a window. HWND_TOP likewise is 0, the
// number that elsewhere means no window.
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_BROADCAST = 0xFFFF;

// Window and class words (negative offsets)
constexpr int GWL_WNDPROC = -4;
// System values have negative offsets, which leaves 0 and up for the extra bytes a class asks for
// in cbWndExtra.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
// Read with GetWindowLong: a 16-bit GetWindowWord cannot hold the style, whose WS_ bits all lie in
// the upper half.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// GCW_ offsets reuse GWW_ and GWL_ numbers: -12 is GWW_ID for a window and GCW_HCURSOR for its
// class. Only the function called, GetWindowWord or GetClassWord, tells them apart.
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCW_STYLE = -26;

// ---- Queue ---------------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
// Without this bit PeekMessage leaves the message in the queue, and a loop that dispatches it
// would meet the same one again.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---- Cursors and icons (resource numbers) --------------------------------------------------
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
// Icon numbers repeat the cursor numbers (32512 is also IDC_ARROW), so LoadIcon or LoadCursor
// decides which is meant.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;

// ---- Menus and accelerators ----------------------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0x0000;
// MF_BYCOMMAND is 0, so an item argument is an id unless this bit is given. An entry built by
// popup() has id 0 and is better reached by position: graying the first one takes item 0 with
// MF_BYPOSITION | MF_GRAYED = 0x0401.
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
// MF_ENABLED is 0, so an item is enabled when neither this bit nor MF_DISABLED is set; there is no
// bit to test for it.
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_HELP = 0x4000;

// Bits of ACCEL::fVirt; Ctrl with a virtual key is 0x01 | 0x08 = 0x09. Without FVIRTKEY the
// entry's key is read as a character instead.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// ---- Directory listings --------------------------------------------------------------------
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_POSTMSGS = 0x2000;
constexpr UINT DDL_DRIVES = 0x4000;
// Drops the ordinary files from a listing: DDL_DRIVES | DDL_EXCLUSIVE = 0xC000 leaves the drives
// alone.
constexpr UINT DDL_EXCLUSIVE = 0x8000;

// ---- Help ----------------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 0x0001;
// The HELP_ commands are numbers, not bits: HELP_INDEX (3) is not HELP_CONTEXT with HELP_QUIT.
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_KEY = 0x0101;

// ---- System metrics and colours ------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- GDI -----------------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
// Stock numbers are arguments for GetStockObject, not handles: WHITE_BRUSH is 0, which in
// hbrBackground would mean no brush.
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int SYSTEM_FONT = 13;

constexpr UINT ETO_GRAYED = 0x0001;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// In Windows, vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE, so a
// label centred both ways needs DT_CENTER | DT_VCENTER | DT_SINGLELINE = 0x0025.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: the rectangle passed in is changed to fit the text, so a second
// call without this bit is needed to paint.
constexpr UINT DT_CALCRECT = 0x0400;
// Keeps & as an ordinary character; needed for file names and other outside text, where it would
// otherwise vanish and underline the next letter.
constexpr UINT DT_NOPREFIX = 0x0800;

}  // namespace kvt
