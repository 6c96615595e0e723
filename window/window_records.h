#pragma once
// The shape of a window's description: one record for the window and one for
// each of its controls, in stored order, with the handlers their events raise.
// The program fills them in; the window reads them, and nothing writes them
// while it runs.
#include <span>

#include "web/view_settings.h"

namespace vantelo {

using Handler = void (*)();

enum class ControlKind { Button, Label, HtmlViewer };

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

struct ControlRecord {
    ControlKind kind;
    const char* name;
    int left, top, width, height;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    int tabOrder = 0;
    const char* text = "";  // Button and Label: the stored text
    Handler onClick = nullptr;
    HAlign hAlign = HAlign::Centre;
    VAlign vAlign = VAlign::Centre;
    bool wordWrap = false;          // Label only
    unsigned textColor = 0x000000;  // Label only: red in the low byte, then green, then blue
    HtmlViewerSettings viewer{};    // HtmlViewer only
};

struct WindowRecord {
    int left, top, width, height;  // outer size, frame and title bar included
    bool visible;
    bool disabled;
    const char* title;
    bool controlBox, maxButton, minButton;
    bool centred;  // on the primary monitor; else at left, top
    bool movable;
    bool enterMovesFocus, escCloses, f1OpensHelp;
    bool showInTaskbar, topMost;
    Handler onCreated;
};

struct WindowDescription {
    WindowRecord window;
    std::span<const ControlRecord> controls;  // stored order
};

}  // namespace vantelo
