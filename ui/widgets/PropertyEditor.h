#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/PropertyRepresentation.h"
#include "ui/widgets/PropertyUiElements.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <list>
#include <memory>

// A page of settings.
class PropertyPageComponent : public juce::Component
{
};

// The settings form over a property container: one row per representation (a text field, a choice list, a
// button or a section header), laid out in a label column and a control column, writing the shown values back
// into the container when the user applies. It serves as a panel inside another component, as a modal dialog
// (showModalDialog), or as a page embedded in another component without buttons of its own.
class PropertyEditor : public PropertyPageComponent,
                       public juce::Button::Listener,
                       public juce::KeyListener,
                       public zolt::PropertyContainer::Listener
{
public:
    using Representations = std::list<std::shared_ptr<zolt::BasePropertyRepresentation>>;

    enum UsageMode
    {
        // A child panel: OK (or Return) applies and hides it; Cancel and Escape hide it.
        inlinePanel = 0,
        // A desktop window run modally: OK and Return apply and end it with 1; Cancel, Escape and the
        // window's close button end it with 2.
        modalDialog = 1,
        // No buttons, no background, not opaque, and no automatic size.
        embeddedPage = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After every row applied its value.
        virtual void onApply(PropertyEditor* editor, zolt::PropertyContainer* container) = 0;
        // A row shows a value other than the stored one; nothing is stored until apply.
        virtual void onDisplayedValueChanged(PropertyEditor* editor, int id, const Variant& value) {}
    };

    // The container may be null (rows then show and write nothing); it must outlive the editor.
    PropertyEditor(const juce::String& title, zolt::PropertyContainer* container, UsageMode mode);
    ~PropertyEditor() override;

    // Kinds 0 and 1 make a text row, 2 a choice row, 3 a button row, 4 a header; a representation of another
    // kind, or whose class does not match its kind, adds no row.
    void addRepresentation(std::shared_ptr<zolt::BasePropertyRepresentation> representation);
    void addRepresentations(const Representations& representations);
    void clearRepresentations();
    void setAutoResize(bool shouldResize);
    void updateLayout();

    // Told in registration order; not owned.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Every row writes its value into the container, with notification, in row order; then the listeners are told.
    virtual void apply();
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void propertyChanged(int id, const Variant& value) override;
    // Rows call it for a value they show but the container does not hold.
    virtual void displayValueChanged(int id, const Variant& value);

    void userTriedToCloseWindow() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Opens a modal settings window over the container, centred on the main display, and returns at once.
    // onResult gets 1 when the dialog was closed with OK or Return and 2 when it was cancelled (Cancel, Escape or
    // the close button); with a listener the dialog also offers Apply. The container and the listener belong to
    // the parent component: when the parent is deleted, the dialog closes without touching either and without
    // calling onResult.
    static void showModalDialog(const juce::String& title, zolt::PropertyContainer* container,
                                juce::Component* parent, const Representations& representations,
                                Listener* listener, std::function<void(int result)> onResult = {});

    juce::Button* getOkButton() const { return okButton.get(); }
    juce::Button* getCancelButton() const { return cancelButton.get(); }
    juce::Button* getApplyButton() const { return applyButton.get(); }
    const std::list<std::shared_ptr<BasePropertyUiElement>>& getRows() const { return rows; }

protected:
    // Forgets the container and the listeners without touching them: they are gone.
    void forgetContainerAndListeners();

private:
    // Ends the modal state with the result, or hides an inline panel.
    void close(int result);
    void placeButtons();

    zolt::PropertyContainer* container;
    std::list<std::shared_ptr<BasePropertyUiElement>> rows;
    std::list<Listener*> listeners;
    std::unique_ptr<juce::TextButton> okButton, cancelButton, applyButton;
    const UsageMode usageMode;
    bool autoResize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PropertyEditor)
};
