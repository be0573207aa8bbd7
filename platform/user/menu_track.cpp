// Menu mode: F10, Alt and a letter, or a click on the menu bar opens it; the arrows, Enter,
// Esc, the mnemonic letters and the mouse choose. Choosing an item posts WM_COMMAND with its
// number to the window. Grayed and disabled items cannot be chosen.
#include "state.h"

#include <algorithm>
#include <cctype>

namespace kvt::user {

namespace {

// Runs menu mode as a message loop of its own. track_menu tells the owner with WM_INITMENU,
// creates a Tracker, and feeds it keys and mouse events until it is done or the owner is gone. The
// Tracker moves the bar highlight held in sys(), opens one popup window at a time, and records a
// chosen command; the popup's menu and highlighted row live in that window's PopupState, which
// paint_popup reads. Only after the popup is closed and the shared state cleared is the command
// posted.
struct PopupState : ControlState {
    HMENU menu = 0;
    int selected = -1;
};

std::shared_ptr<PopupState> popup_state(HWND h) {
    Window* w = find(h);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_shared<PopupState>();
    return std::static_pointer_cast<PopupState>(w->control);
}

// Parts an item's text at the first tab, as in "Open" and "Ctrl+O". Without a tab the second part
// is empty.
std::pair<std::string, std::string> split_tab(const std::string& text) {
    auto tab = text.find('\t');
    if (tab == std::string::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// Popup items are refused too, so choosing one inside a popup does nothing.
bool choosable(const MenuItem& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

// State of one run of menu mode. It stores handles instead of pointers, because the owner's
// message handlers can destroy windows and menus between two events.
class Tracker {
  public:
    Tracker(HWND owner, HMENU bar) : owner_(owner), bar_(bar) {}

    bool done() const { return done_; }
    bool chosen() const { return chosen_; }
    UINT command() const { return command_; }

    void select_bar(int index) {
        auto& s = sys();
        Menu* m = find_menu(bar_);
        if (!m || m->items.empty()) return;
        int n = static_cast<int>(m->items.size());
        // Wraps at both ends. Adding n before the second remainder handles negative values: with 4
        // items, -1 becomes 3 and 4 becomes 0.
        bar_index_ = ((index % n) + n) % n;
        s.menu_bar_hilite = bar_index_;
        invalidate_nonclient(owner_);
    }

    // Opens the popup of the highlighted bar item, or chooses a bar item that is a command.
    void open() {
        close_popup();
        Menu* m = find_menu(bar_);
        if (!m) return;
        // A copy rather than a reference, since the message sent below lets the owner change or
        // destroy menus while the item is still in use.
        MenuItem item = m->items[static_cast<std::size_t>(bar_index_)];
        if (!item.popup) {
            if (choosable(item)) choose(item.id);
            return;
        }
        // Lets the owner set the states of the items before they are shown. It may also destroy
        // the window or the popup, so both are looked up again.
        SendMessage(owner_, WM_INITMENUPOPUP, item.popup,
                    MAKELONG(static_cast<WORD>(bar_index_), 0));
        if (!find(owner_) || !find_menu(item.popup)) return;
        make_popup(item.popup);
    }

    void close_popup() {
        // The popup may already have been destroyed from outside, so the handle is checked first.
        if (popup_ && find(popup_)) DestroyWindow(popup_);
        popup_ = 0;
    }

    void key(WPARAM vk, char ch) {
        switch (vk) {
            case VK_ESCAPE:
                // Esc goes back one step: first it closes the popup and leaves the bar
                // highlighted, then it ends menu mode.
                if (popup_)
                    close_popup();
                else
                    done_ = true;
                return;
            case VK_F10:
                done_ = true;
                return;
            case VK_LEFT:
            case VK_RIGHT: {
                // Noted before the highlight moves, so that a popup appears under the new item
                // only if one was open under the old one.
                bool reopen = popup_ != 0;
                select_bar(bar_index_ + (vk == VK_LEFT ? -1 : 1));
                if (reopen) open();
                return;
            }
            case VK_DOWN:
                if (!popup_)
                    open();
                else
                    move_item(1);
                return;
            case VK_UP:
                if (popup_) move_item(-1);
                return;
            case VK_RETURN:
                if (popup_)
                    choose_selected();
                else
                    open();
                return;
        }
        // The keys above have returned by now. Of the rest only letters and digits count as
        // mnemonics, so a Shift or Alt press does not beep.
        if (std::isalnum(static_cast<unsigned char>(ch))) letter(ch);
    }

    // Looks in the open popup, or in the bar if none is open, and takes the first item with that
    // mnemonic. In a popup the item is highlighted and chosen at once; if it is grayed it stays
    // highlighted and the menu remains open.
    void letter(char c) {
        int want = std::tolower(static_cast<unsigned char>(c));
        Menu* m = find_menu(popup_ ? popup_state(popup_)->menu : bar_);
        if (!m) return;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            if (mnemonic_of(m->items[i].text) != want) continue;
            if (popup_) {
                popup_state(popup_)->selected = static_cast<int>(i);
                InvalidateRect(popup_, nullptr, TRUE);
                choose_selected();
            } else {
                select_bar(static_cast<int>(i));
                open();
            }
            return;
        }
        MessageBeep(0);
    }

    // A press inside the popup only moves the highlight, and release makes the choice. A press on
    // the bar opens that item, or closes it if it is already open. A press anywhere else ends menu
    // mode without a command.
    void press(POINT pt) {
        if (popup_) {
            RECT r;
            GetWindowRect(popup_, &r);
            if (PtInRect(&r, pt)) {
                int i = item_at(pt);
                if (i >= 0) {
                    popup_state(popup_)->selected = i;
                    InvalidateRect(popup_, nullptr, TRUE);
                }
                return;
            }
        }
        if (Window* w = find(owner_)) {
            Insets in = nonclient_insets(*w);
            RECT wr = screen_rect(*w);
            int bar_top = wr.top + in.menu_top;
            // A negative menu_top means that there is no menu row to hit.
            if (in.menu_top >= 0 && pt.y >= bar_top && pt.y < bar_top + pixels_per_cell_y) {
                int col = pt.x / pixels_per_cell_x;
                for (auto& item : menu_bar_layout(*w))
                    if (col >= item.col_first && col < item.col_end) {
                        if (item.index == bar_index_ && popup_) {
                            close_popup();
                        } else {
                            select_bar(item.index);
                            open();
                        }
                        return;
                    }
            }
        }
        done_ = true;
    }

    void release(POINT pt) {
        if (!popup_) return;
        RECT r;
        GetWindowRect(popup_, &r);
        // The release of the click that opened the popup lands on the bar, outside the popup, and
        // so leaves it open.
        if (!PtInRect(&r, pt)) return;
        int i = item_at(pt);
        if (i < 0) return;
        popup_state(popup_)->selected = i;
        choose_selected();
    }

  private:
    // Only records the choice; track_menu posts the command after its loop has ended.
    void choose(UINT id) {
        chosen_ = true;
        command_ = id;
        done_ = true;
    }

    void choose_selected() {
        auto st = popup_state(popup_);
        Menu* m = st ? find_menu(st->menu) : nullptr;
        if (!m || st->selected < 0 || st->selected >= static_cast<int>(m->items.size())) return;
        const MenuItem& it = m->items[static_cast<std::size_t>(st->selected)];
        if (choosable(it)) choose(it.id);
    }

    // Moves the highlight with wrapping and passes over separators; grayed items can still be
    // highlighted. The loop makes at most n steps, so a menu made only of separators cannot hold
    // it forever.
    void move_item(int step) {
        auto st = popup_state(popup_);
        Menu* m = st ? find_menu(st->menu) : nullptr;
        if (!m || m->items.empty()) return;
        int n = static_cast<int>(m->items.size());
        int i = st->selected;
        for (int k = 0; k < n; ++k) {
            i = ((i + step) % n + n) % n;
            if (!(m->items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR)) break;
        }
        st->selected = i;
        InvalidateRect(popup_, nullptr, TRUE);
    }

    // Gives the item in the row under a screen position, or -1 for the frame above, the space
    // below the last item, and separators. One item per row is also what paint_popup draws.
    int item_at(POINT pt) {
        POINT c = pt;
        ScreenToClient(popup_, &c);
        auto st = popup_state(popup_);
        Menu* m = st ? find_menu(st->menu) : nullptr;
        if (!m || c.y < 0) return -1;
        int i = c.y / pixels_per_cell_y;
        if (i >= static_cast<int>(m->items.size())) return -1;
        if (m->items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR) return -1;
        return i;
    }

    void make_popup(HMENU menu) {
        Window* w = find(owner_);
        Menu* m = find_menu(menu);
        if (!w || !m) return;
        std::size_t left = 0, right = 0;
        for (auto& it : m->items) {
            auto [l, r] = split_tab(it.text);
            left = std::max(left, strip_mnemonic(l).size());
            right = std::max(right, r.size());
        }
        // "&Open" with "Ctrl+O" needs 4 + (6 + 2) + 4 = 16 columns. The extra 4 cover the two
        // columns before the text, where the check mark goes, and room at the right. The shortcut
        // column takes space only if some item has one.
        int cols = static_cast<int>(left + (right ? right + 2 : 0)) + 4;
        int rows = std::max<int>(1, static_cast<int>(m->items.size()));
        int col = 0;
        for (auto& item : menu_bar_layout(*w))
            if (item.index == bar_index_) col = item.col_first;
        Insets in = nonclient_insets(*w);
        RECT wr = screen_rect(*w);
        // Two more cells in each direction leave room for the frame.
        int width = (cols + 2) * pixels_per_cell_x;
        int height = (rows + 2) * pixels_per_cell_y;
        // Starts one cell left of the bar item, so that the frame lies outside it. The right edge
        // of the screen is respected first and the left edge after it, so a popup wider than the
        // screen loses its right side.
        int x = std::min(col * pixels_per_cell_x - pixels_per_cell_x,
                         GetSystemMetrics(SM_CXSCREEN) - width);
        int y = wr.top + in.menu_top + pixels_per_cell_y;
        x = std::max(0, x);
        popup_ = CreateWindowEx(0, "#32768", "", WS_POPUP | WS_BORDER, x, y, width, height, owner_,
                                0, 0, nullptr);
        if (!popup_) return;
        must(popup_).topmost = true;
        auto st = popup_state(popup_);
        st->menu = menu;
        // The first item that is not a separator starts highlighted, so Enter works at once. It
        // may be grayed.
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_SEPARATOR)) {
                st->selected = static_cast<int>(i);
                break;
            }
        restack();
        // Shown without being activated, so the owner remains the active window.
        ShowWindow(popup_, SW_SHOWNA);
    }

    HWND owner_;
    HMENU bar_;
    // 0 while no popup is open; key, press and release decide by this what an event means.
    HWND popup_ = 0;
    // Position in the bar's menu, kept in range by select_bar. open uses it as an index without a
    // check of its own.
    int bar_index_ = 0;
    bool done_ = false;
    bool chosen_ = false;
    // Meaningful only when chosen_ is true; Esc, F10 and a press elsewhere set done_ alone.
    UINT command_ = 0;
};

void paint_popup(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    auto st = popup_state(h);
    Menu* m = st ? find_menu(st->menu) : nullptr;
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(COLOR_MENU + 1));
    // If the menu has been destroyed while the popup is open, only the background is drawn.
    for (std::size_t i = 0; m && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        int y = static_cast<int>(i) * pixels_per_cell_y;
        RECT row{0, y, r.right, y + pixels_per_cell_y};
        if (it.flags & MF_SEPARATOR) {
            // A line across, its ends joined to the popup's frame.
            RECT line{-pixels_per_cell_x, y, r.right + pixels_per_cell_x, y + pixels_per_cell_y};
            draw_frame(dc, &line, GetSysColor(COLOR_MENUTEXT), FrameLines::Separator);
            // The client area ends inside the frame, so the line is drawn once more on the whole
            // window to reach its edges.
            if (HDC frame = GetWindowDC(h)) {
                RECT whole;
                GetWindowRect(h, &whole);
                POINT origin{0, 0};
                ClientToScreen(h, &origin);
                // Changes the row from client to window coordinates: with a frame 16 pixels high,
                // y 32 becomes 48.
                int wy = y + origin.y - whole.top;
                RECT across{0, wy, whole.right - whole.left, wy + pixels_per_cell_y};
                draw_frame(frame, &across, GetSysColor(COLOR_MENUTEXT), FrameLines::Separator);
                ReleaseDC(h, frame);
            }
            continue;
        }
        bool hilite = static_cast<int>(i) == st->selected;
        bool grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        COLORREF bg = GetSysColor(hilite ? COLOR_HIGHLIGHT : COLOR_MENU);
        SetBkColor(dc, bg);
        // Gray wins over the highlight colour here, so a highlighted item still shows that it
        // cannot be chosen.
        SetTextColor(dc, GetSysColor(grayed   ? COLOR_GRAYTEXT
                                     : hilite ? COLOR_HIGHLIGHTTEXT
                                              : COLOR_MENUTEXT));
        ExtTextOut(dc, 0, y, ETO_OPAQUE, &row, nullptr, 0);
        if (it.flags & MF_CHECKED) TextOut(dc, 0, y, "*", 1);
        auto [left, right] = split_tab(it.text);
        RECT l{2 * pixels_per_cell_x, y, r.right, y + pixels_per_cell_y};
        DrawText(dc, left.c_str(), -1, &l, DT_LEFT | DT_SINGLELINE);
        RECT rr{0, y, r.right - pixels_per_cell_x, y + pixels_per_cell_y};
        // A "&" in the shortcut text is shown as it stands, which agrees with make_popup measuring
        // that part without stripping it.
        DrawText(dc, right.c_str(), -1, &rr, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT menu_popup_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paint_popup(h);
            return 0;
        case WM_ERASEBKGND:
            // paint_popup fills the whole client area, so there is nothing to erase first.
            return 1;
        default:
            return DefWindowProc(h, msg, wParam, lParam);
    }
}

void track_menu(HWND owner, int bar_index, bool open_popup) {
    auto& s = sys();
    // Only one window can be in menu mode. The loop below dispatches other messages, whose
    // handlers could otherwise start a second run inside the first.
    if (s.menu_owner) return;
    HMENU bar = GetMenu(owner);
    Menu* m = find_menu(bar);
    if (!m || m->items.empty()) return;
    SendMessage(owner, WM_INITMENU, bar, 0);
    // The owner's handler may have destroyed the window or the menu.
    if (!find(owner) || !find_menu(bar)) return;
    Tracker t(owner, bar);
    s.menu_owner = owner;
    t.select_bar(bar_index);
    if (open_popup) t.open();
    while (!t.done()) {
        MSG msg;
        // GetMessage returns 0 on WM_QUIT and has then taken it from the queue. It is posted again
        // so that the program's own loop ends too.
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!find(owner)) break;
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                t.key(msg.wParam, msg.key_char);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                t.letter(static_cast<char>(msg.wParam));
                break;
            // Dropped rather than dispatched, so the windows underneath do not react while the
            // menu is open.
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_MOUSEMOVE:
            case WM_RBUTTONUP:
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_NCLBUTTONDOWN:
            case WM_RBUTTONDOWN:
                t.press(msg.pt);
                break;
            case WM_LBUTTONUP:
                t.release(msg.pt);
                break;
            default:
                // Painting, timers and the like go on as usual during menu mode.
                DispatchMessage(&msg);
        }
    }
    // The shared state is cleared before the frame is invalidated, so the bar is redrawn without a
    // highlight. The command is posted instead of sent, so its handler runs after menu mode is
    // over and may open menus or dialogs itself.
    t.close_popup();
    s.menu_owner = 0;
    s.menu_bar_hilite = -1;
    invalidate_nonclient(owner);
    if (t.chosen() && find(owner))
        PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(t.command()), 0);
}

// Starts menu mode at the bar item with this letter. An item without a popup is chosen at once,
// because track_menu calls open. A letter that no item has beeps; a window without a menu ignores
// it.
void menu_key(HWND owner, char mnemonic) {
    Menu* m = find_menu(GetMenu(owner));
    if (!m) return;
    int want = std::tolower(static_cast<unsigned char>(mnemonic));
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (mnemonic_of(m->items[i].text) == want) {
            track_menu(owner, static_cast<int>(i), true);
            return;
        }
    MessageBeep(0);
}

}  // namespace kvt::user
