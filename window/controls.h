#pragma once
// A live control of MainWindow: its record, its identifier and its widget.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "base/memory_blocks.h"
#include "window/window_records.h"

namespace vantelo {

class BrowserView;

struct Control {
    const ControlRecord* record = nullptr;
    int id = 0;                      // child-window identifier: 100, 110, ...
    GtkWidget* widget = nullptr;     // owned by the client area once placed
    std::string caption;             // Button: the caption as shown, UTF-8
    BrowserView* browser = nullptr;  // HtmlViewer: its engine view, owned by the widget
};

// A page in a control asks for full screen (the control's widget) or leaves
// it (nullptr): the window it is in makes room.
using PageFullScreen = std::function<void(GtkWidget* child)>;

// Builds the widget of one control of any kind for `window`; nullptr when it
// cannot be made.
std::unique_ptr<Control> CreateControl(const ControlRecord& record, int id, const WindowRecord& window,
                                       const PageFullScreen& fullScreen);

// Per kind, in their own files.
bool BuildButton(Control& control);
bool BuildLabel(Control& control);
// Windows that the viewer's pages open are at least as large as `window`.
bool BuildHtmlViewer(Control& control, const WindowRecord& window, const PageFullScreen& fullScreen);

// The caption write of a Button: the text (code page 936) becomes the caption.
void WriteCaption(Control& button, const Text& text);
// The caption as the program itself gives it, already UTF-8.
void SetCaptionUtf8(Control& button, const std::string& caption);
// Clicks the button as a click by the user would: its handler runs, held events aside.
void ClickButton(Control& button);

// The address write of the BrowserBox (`地址`): stores a copy and navigates.
void WriteAddress(Control& box, const Text& text);

}  // namespace vantelo
