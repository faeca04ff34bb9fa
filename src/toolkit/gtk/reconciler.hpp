// The reconciler: keeps GTK widgets for the last element tree and patches
// them to the next one. Where the kind at a position is unchanged the widget
// stays and only what differs is set; elsewhere that subtree is rebuilt.
// Changes the program makes never come back as messages; every change the
// user makes is handed to `deliver` as one action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/glib_handle.hpp"
#include "toolkit/message_erasure.hpp"

typedef struct _GtkWidget GtkWidget;

namespace razavov::toolkit {

class Node;
class StyleSheet;

// How many characters of a text are shown at most. Laying a text out costs
// in its length; past this it is cut with an ellipsis, so that no text,
// however long, holds the window up.
inline constexpr std::size_t shown_text_length = 1000;
std::string shown_text(const std::string& text);

// Shows `icon` on a GtkImage: the first of its names the icon theme has, at
// its pixel size. The name asked for stays on the image as "razavov-icon".
void show_icon(GtkWidget* image, const Icon& icon);

class Reconciler {
public:
    // `deliver` queues an action for the program; it is called from GTK's
    // signal handlers, never while the reconciler is patching.
    explicit Reconciler(std::function<void(Action)> deliver);
    ~Reconciler();
    Reconciler(const Reconciler&) = delete;
    Reconciler& operator=(const Reconciler&) = delete;

    // The widget registered under `id` by the last tree, or null.
    GtkWidget* find(WidgetId id) const;

    // Writes the style classes that the last patches asked for. Called once
    // after every tree, so the stylesheet is parsed once per rebuild at most.
    void flush_styles();

    // While a tree is being patched, signals the program's own changes raise
    // are not the user's and send nothing.
    class Patching {
    public:
        explicit Patching(Reconciler& reconciler) : reconciler_(reconciler), outer_(reconciler.patching_)
        {
            reconciler.patching_ = true;
        }
        ~Patching() { reconciler_.patching_ = outer_; }
        Patching(const Patching&) = delete;
        Patching& operator=(const Patching&) = delete;

    private:
        Reconciler& reconciler_;
        bool outer_;
    };
    bool patching() const { return patching_; }

    // Keyboard focus for `widget` once the tree is patched: it took the
    // place of the widget that had it.
    void focus_after_patch(GtkWidget* widget);
    void give_pending_focus();

    // How many rows new lists of one tree build before the window has laid
    // them out: about what a tall window shows at first.
    static constexpr int first_rows = 24;
    bool take_first_row() { return first_rows_ > 0 && first_rows_-- > 0; }

    StyleSheet& styles() { return *styles_; }
    void deliver(Action action) const { deliver_(std::move(action)); }
    void register_id(WidgetId id, GtkWidget* widget, const Node* owner);
    void unregister_id(WidgetId id, const Node* owner);

private:
    struct Registered {
        GtkWidget* widget;
        const Node* owner;
    };

    std::function<void(Action)> deliver_;
    std::unique_ptr<StyleSheet> styles_;
    std::unordered_map<std::uint64_t, Registered> ids_;
    glib::Object<GtkWidget> focus_after_;
    bool patching_ = false;
    int first_rows_ = first_rows; // left for the tree being patched
    friend class Slot;
};

// A host widget (a bin) that shows the tree of one element, kept between
// updates. The host is the slot's; its parent is the caller's to choose.
class Slot {
public:
    explicit Slot(Reconciler& reconciler);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // Patches the widgets to `element`, which it may move from; the caller
    // keeps the tree to erase the next one into.
    void update(AnyElement& element);
    void clear();
    GtkWidget* host() const { return host_.get(); }
    GtkWidget* widget() const; // the element's widget, or null while empty

private:
    Reconciler& reconciler_;
    const glib::Object<GtkWidget> host_;
    std::unique_ptr<Node> node_;
};

} // namespace razavov::toolkit
