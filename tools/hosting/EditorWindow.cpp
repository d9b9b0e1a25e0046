#include "tools/hosting/EditorWindow.h"

// After the framework's headers: Xlib's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace zolt::hosting
{
namespace
{
// A host answers for the X errors of its process: the virtual server of the tests has no window manager, so
// the framework asks for atoms it does not have, and Xlib's default handler would end the program.
void ignoreXErrors()
{
    static const bool installed = [] {
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        return true;
    }();
    (void)installed;
}

int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    return static_cast<juce::uint8>((pixel & mask) >> shiftOf(mask));
}
} // namespace

// Our own connection to the X server, beside the framework's: for compositing, pictures and events.
struct EditorWindow::XConnection
{
    XConnection() : display(XOpenDisplay(nullptr)) {}
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // The deepest window below the top one along the first child of each: the plug-in's own window, inside
    // the window that embeds it.
    ::Window findInnermost(::Window top) const
    {
        ::Window current = top;
        for (;;)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, current, &root, &parent, &children, &count) == 0)
                return current;
            const ::Window next = count > 0 ? children[0] : 0;
            if (children != nullptr)
                XFree(children);
            if (next == 0)
                return current;
            current = next;
        }
    }

    ::Display* const display;
    ::Window top = 0;
};

// The host's window: holds the editor and follows its size.
class EditorWindow::Frame : public juce::Component, private juce::ComponentListener
{
public:
    explicit Frame(std::unique_ptr<juce::AudioProcessorEditor> content) : editor(std::move(content))
    {
        setSize(editor->getWidth(), editor->getHeight());
        editor->addComponentListener(this);
    }

    // Closes the editor first, as a host closes a plug-in window.
    ~Frame() override
    {
        editor->removeComponentListener(this);
        removeChildComponent(editor.get());
        editor.reset();
    }

    void showEditor() { addAndMakeVisible(*editor); }
    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize(editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

bool EditorWindow::isDisplayAvailable()
{
    return XConnection().display != nullptr;
}

EditorWindow::EditorWindow(juce::AudioPluginInstance& instance)
{
    x = std::make_unique<XConnection>();
    if (x->display == nullptr)
        return;
    ignoreXErrors();

    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    if (editor == nullptr)
        return;

    frame = std::make_unique<Frame>(std::move(editor));
    frame->addToDesktop(0);
    frame->setVisible(true);
    x->top = reinterpret_cast<::Window>(frame->getWindowHandle());

    // Off-screen storage for our window and everything inside it, before the plug-in draws there.
    int eventBase = 0, errorBase = 0;
    if (XCompositeQueryExtension(x->display, &eventBase, &errorBase))
        XCompositeRedirectWindow(x->display, x->top, CompositeRedirectAutomatic);
    XSync(x->display, False);

    frame->showEditor();
}

EditorWindow::~EditorWindow() = default;

bool EditorWindow::isOpen() const
{
    return frame != nullptr;
}

juce::AudioProcessorEditor* EditorWindow::getEditor() const
{
    return frame != nullptr ? frame->getEditor() : nullptr;
}

juce::Rectangle<int> EditorWindow::getPlugInWindowBounds() const
{
    if (x->top == 0)
        return {};

    const ::Window inner = x->findInnermost(x->top);
    XWindowAttributes attributes{};
    if (inner == x->top || XGetWindowAttributes(x->display, inner, &attributes) == 0
        || attributes.map_state != IsViewable)
        return {};

    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(x->display, inner, x->top, 0, 0, &left, &top, &child);
    return { left, top, attributes.width, attributes.height };
}

juce::Image EditorWindow::grab() const
{
    if (x->top == 0)
        return {};

    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x->display, x->top, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    XImage* image = XGetImage(x->display, x->top, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image picture(juce::Image::RGB, attributes.width, attributes.height, false);
    {
        const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
        for (int row = 0; row < attributes.height; ++row)
            for (int column = 0; column < attributes.width; ++column)
            {
                const unsigned long pixel = XGetPixel(image, column, row);
                pixels.setPixelColour(column, row,
                                      juce::Colour(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                                   channel(pixel, image->blue_mask)));
            }
    }
    XDestroyImage(image);
    return picture;
}

bool EditorWindow::click(juce::Point<int> position) const
{
    const auto bounds = getPlugInWindowBounds();
    if (bounds.isEmpty())
        return false;

    const ::Window target = x->findInnermost(x->top);
    XEvent event{};
    auto& button = event.xbutton;
    button.display = x->display;
    button.window = target;
    button.root = DefaultRootWindow(x->display);
    button.time = CurrentTime;
    button.x = position.x;
    button.y = position.y;
    button.same_screen = True;
    button.button = Button1;

    button.type = ButtonPress;
    button.state = 0;
    XSendEvent(x->display, target, True, ButtonPressMask, &event);
    button.type = ButtonRelease;
    button.state = Button1Mask;
    XSendEvent(x->display, target, True, ButtonReleaseMask, &event);
    XFlush(x->display);
    return true;
}
} // namespace zolt::hosting
