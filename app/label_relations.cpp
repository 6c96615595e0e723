#include "app/label_relations.h"

#include <gtk/gtk.h>

#include "window/controls.h"

namespace vantelo {
namespace {

// `from` and `to` tied both ways: `forward` from the label, `backward` from the button.
void Tie(Control* label, Control* button, AtkRelationType forward, AtkRelationType backward) {
    if (!label || !button) return;
    AtkObject* from = gtk_widget_get_accessible(label->widget);
    AtkObject* to = gtk_widget_get_accessible(button->widget);
    atk_object_add_relationship(from, forward, to);
    atk_object_add_relationship(to, backward, from);
}

}  // namespace

void TieLabelsToTheLinkButtons(const MainWindowControls& controls) {
    for (Control* button : controls.linkButtons) {
        Tie(controls.labels[0], button, ATK_RELATION_LABEL_FOR, ATK_RELATION_LABELLED_BY);
        Tie(controls.labels[1], button, ATK_RELATION_DESCRIPTION_FOR, ATK_RELATION_DESCRIBED_BY);
    }
}

}  // namespace vantelo
