#include "window/client_area.h"

#include "window/window_geometry.h"

struct _VanteloClientArea {
    GtkFixed parent_instance;
    int width;
    int height;
    double scale;
    GtkWidget* fill_child;
};

G_DEFINE_TYPE(VanteloClientArea, vantelo_client_area, GTK_TYPE_FIXED)

namespace {

constexpr const char* kRectKey = "vantelo-stored-rectangle";

// While a child fills the area (a page in full screen) the area asks for
// nothing, so that the window may take any size the window manager gives it.
void PreferredWidth(GtkWidget* widget, int* minimum, int* natural) {
    auto* area = VANTELO_CLIENT_AREA(widget);
    *minimum = *natural = area->fill_child ? 1 : area->width;
}

void PreferredHeight(GtkWidget* widget, int* minimum, int* natural) {
    auto* area = VANTELO_CLIENT_AREA(widget);
    *minimum = *natural = area->fill_child ? 1 : area->height;
}

GdkRectangle ScaledStoredRectangle(VanteloClientArea* area, GtkWidget* child) {
    const GdkRectangle s = vantelo::StoredRectangle(child);
    const vantelo::Rect r = vantelo::ScaledRect(vantelo::Rect{s.x, s.y, s.width, s.height}, area->scale);
    return GdkRectangle{r.x, r.y, r.width, r.height};
}

void AllocateChild(GtkWidget* child, gpointer data) {
    auto* area = static_cast<VanteloClientArea*>(data);
    GtkAllocation own;
    gtk_widget_get_allocation(GTK_WIDGET(area), &own);
    GtkRequisition unused;
    gtk_widget_get_preferred_size(child, &unused, nullptr);  // GTK wants a measure first
    GtkAllocation a;
    if (child == area->fill_child) {
        a = own;
    } else {
        const GdkRectangle r = ScaledStoredRectangle(area, child);
        a = GtkAllocation{own.x + r.x, own.y + r.y, r.width, r.height};
    }
    gtk_widget_size_allocate(child, &a);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
    gtk_widget_set_allocation(widget, allocation);
    gtk_container_forall(GTK_CONTAINER(widget), AllocateChild, widget);
    gtk_widget_set_clip(widget, allocation);
}

void RectFree(gpointer rect) { g_free(rect); }

}  // namespace

static void vantelo_client_area_class_init(VanteloClientAreaClass* klass) {
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->get_preferred_width = PreferredWidth;
    widget_class->get_preferred_height = PreferredHeight;
    widget_class->size_allocate = SizeAllocate;
}

static void vantelo_client_area_init(VanteloClientArea* self) {
    self->width = self->height = 0;
    self->scale = 1.0;
    self->fill_child = nullptr;
}

namespace vantelo {

GtkWidget* NewClientArea(int width, int height) {
    auto* area = static_cast<VanteloClientArea*>(g_object_new(vantelo_client_area_get_type(), nullptr));
    area->width = width;
    area->height = height;
    return GTK_WIDGET(area);
}

void SetClientAreaSize(GtkWidget* widget, int width, int height) {
    auto* area = VANTELO_CLIENT_AREA(widget);
    if (area->width == width && area->height == height) return;
    area->width = width;
    area->height = height;
    gtk_widget_queue_resize(widget);
}

void SetClientAreaScale(GtkWidget* widget, double scale) {
    auto* area = VANTELO_CLIENT_AREA(widget);
    if (area->scale == scale) return;
    area->scale = scale;
    gtk_widget_queue_resize(widget);
}

void PlaceInClientArea(GtkWidget* area, GtkWidget* child, int left, int top, int width, int height) {
    auto* rect = g_new(GdkRectangle, 1);
    *rect = GdkRectangle{left, top, width, height};
    g_object_set_data_full(G_OBJECT(child), kRectKey, rect, RectFree);
    const GdkRectangle shown = ScaledStoredRectangle(VANTELO_CLIENT_AREA(area), child);
    gtk_widget_set_size_request(child, shown.width, shown.height);
    gtk_fixed_put(GTK_FIXED(area), child, shown.x, shown.y);
}

GdkRectangle StoredRectangle(GtkWidget* child) {
    auto* rect = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(child), kRectKey));
    return rect ? *rect : GdkRectangle{0, 0, 0, 0};
}

void SetClientAreaFillChild(GtkWidget* widget, GtkWidget* child) {
    VANTELO_CLIENT_AREA(widget)->fill_child = child;
    gtk_widget_queue_resize(widget);
}

}  // namespace vantelo
