#include "window/client_area.h"

#include "window/window_geometry.h"

struct _VanteloClientArea {
    GtkFixed parent_instance;
    int width;
    int height;
    double scale;
    GtkWidget* fill_child;
    GHashTable* stored;  // each child's stored rectangle, by child
};

G_DEFINE_TYPE(VanteloClientArea, vantelo_client_area, GTK_TYPE_FIXED)

namespace {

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

GdkRectangle StoredRectangleOf(VanteloClientArea* area, GtkWidget* child) {
    auto* rect = static_cast<GdkRectangle*>(g_hash_table_lookup(area->stored, child));
    return rect ? *rect : GdkRectangle{0, 0, 0, 0};
}

GdkRectangle ScaledStoredRectangle(VanteloClientArea* area, GtkWidget* child) {
    const GdkRectangle s = StoredRectangleOf(area, child);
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

void Remove(GtkContainer* container, GtkWidget* child) {
    g_hash_table_remove(VANTELO_CLIENT_AREA(container)->stored, child);
    GTK_CONTAINER_CLASS(vantelo_client_area_parent_class)->remove(container, child);
}

void Finalize(GObject* object) {
    g_hash_table_destroy(VANTELO_CLIENT_AREA(object)->stored);
    G_OBJECT_CLASS(vantelo_client_area_parent_class)->finalize(object);
}

}  // namespace

static void vantelo_client_area_class_init(VanteloClientAreaClass* klass) {
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->get_preferred_width = PreferredWidth;
    widget_class->get_preferred_height = PreferredHeight;
    widget_class->size_allocate = SizeAllocate;
    GTK_CONTAINER_CLASS(klass)->remove = Remove;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

static void vantelo_client_area_init(VanteloClientArea* self) {
    self->width = self->height = 0;
    self->scale = 1.0;
    self->fill_child = nullptr;
    self->stored = g_hash_table_new_full(g_direct_hash, g_direct_equal, nullptr, g_free);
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
    g_hash_table_insert(VANTELO_CLIENT_AREA(area)->stored, child, rect);
    const GdkRectangle shown = ScaledStoredRectangle(VANTELO_CLIENT_AREA(area), child);
    gtk_widget_set_size_request(child, shown.width, shown.height);
    gtk_fixed_put(GTK_FIXED(area), child, shown.x, shown.y);
}

void SetClientAreaFillChild(GtkWidget* widget, GtkWidget* child) {
    VANTELO_CLIENT_AREA(widget)->fill_child = child;
    gtk_widget_queue_resize(widget);
}

}  // namespace vantelo
