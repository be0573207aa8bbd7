// A program's resources, as data in the program: string tables, dialog templates, menus,
// accelerator tables, and the names of its cursors and icons.
//
// A program fills one Resources value and hands it to run_program (kvt/app.h), which makes it
// the resources of the program's instance; LoadString, DialogBox, LoadMenu, LoadAccelerators,
// LoadCursor and LoadIcon find them there. Names are matched without regard to letter case, as
// resource names always were; a number names a numbered resource (MAKEINTRESOURCE).
//
//   Resources res;
//   res.strings = {{1, "Conversion Finished"}, {2, "Out of Memory"}};
//   res.dialogs.push_back({"YESNO", "", WS_POPUP | DS_MODALFRAME, 20, 20, 190, 86, {
//       {100, "static", "", 10, 10, 170, 30, SS_LEFT},
//       {101, "button", "&Yes", 20, 60, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
//       {102, "button", "&No", 80, 60, 40, 14, BS_PUSHBUTTON | WS_TABSTOP}}});
//   res.menus.push_back({"DemoMenu", {
//       popup("&File", {item("&Open...\tCtrl+O", 101), separator(), item("E&xit", 105)}),
//       item("&Help", 400)}});
//   res.accelerators.push_back({"Keys", {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY, VK_F1,
//   400}}}); res.cursors = {"HelpCursor"};
#pragma once

#include <kvt/winconst.h>
#include <kvt/windef.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// The name of a resource: a text or a number.
class ResName {
  public:
    ResName() = default;
    ResName(const char* name) : valid_(name != nullptr), name_(name ? name : "") {}
    ResName(std::string name) : valid_(true), name_(std::move(name)) {}
    ResName(int number) : valid_(true), number_(number) {}

    bool valid() const { return valid_; }
    bool is_number() const { return number_ >= 0; }
    int number() const { return number_; }
    const std::string& name() const { return name_; }
    // "YESNO", or the number in decimal ("400").
    std::string text() const { return is_number() ? std::to_string(number_) : name_; }
    bool matches(const ResName& other) const;

  private:
    bool valid_ = false;
    std::string name_;
    int number_ = -1;
};

inline ResName MAKEINTRESOURCE(int number) {
    return ResName(number);
}

struct DialogItemTemplate {
    int id = 0;
    std::string class_name;  // "button", "static", "edit", "listbox", or a registered class
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                   // WS_CHILD and WS_VISIBLE are added
};

struct DialogTemplate {
    DialogTemplate() = default;
    DialogTemplate(ResName template_name, std::string title, DWORD dialog_style, int left, int top,
                   int width, int height, std::vector<DialogItemTemplate> controls,
                   std::string face = {}, int point_size = 0)
        : name(std::move(template_name)),
          caption(std::move(title)),
          style(dialog_style),
          x(left),
          y(top),
          cx(width),
          cy(height),
          items(std::move(controls)),
          font(std::move(face)),
          font_size(point_size) {}

    ResName name;
    std::string caption;
    DWORD style = WS_POPUP | DS_MODALFRAME;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units: a quarter of a cell across, an eighth down
    std::vector<DialogItemTemplate> items;
    std::string font;  // kept for the record; every dialog draws in the cell font
    int font_size = 0;
};

struct MenuItemTemplate {
    std::string text;  // "&Open...\tCtrl+O": the text after a tab is shown at the right
    UINT id = 0;
    UINT flags = 0;                       // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR
    std::vector<MenuItemTemplate> items;  // a popup when not empty
};

inline MenuItemTemplate item(std::string text, UINT id, UINT flags = 0) {
    return MenuItemTemplate{std::move(text), id, flags, {}};
}
inline MenuItemTemplate popup(std::string text, std::vector<MenuItemTemplate> items) {
    return MenuItemTemplate{std::move(text), 0, MF_POPUP, std::move(items)};
}
inline MenuItemTemplate separator() {
    return MenuItemTemplate{"", 0, MF_SEPARATOR, {}};
}

struct MenuTemplate {
    ResName name;
    std::vector<MenuItemTemplate> items;
};

// One accelerator: with FVIRTKEY, `key` is a virtual key and FSHIFT/FCONTROL/FALT must match
// the modifiers exactly; without it, `key` is the character typed (a control character for
// Ctrl+letter, so 'X' - 64 for Ctrl+X).
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct AcceleratorTable {
    ResName name;
    std::vector<ACCEL> entries;
};

struct Resources {
    std::map<UINT, std::string> strings;
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTable> accelerators;
    std::vector<ResName> cursors;
    std::vector<ResName> icons;
};

// Makes an instance with these resources; `module` is the program's name ("ORBANEX").
HINSTANCE register_instance(std::string module, Resources resources);
// The resources of an instance (empty ones for an unknown instance).
const Resources& instance_resources(HINSTANCE instance);
const DialogTemplate* find_dialog_template(HINSTANCE instance, const ResName& name);

}  // namespace kvt
