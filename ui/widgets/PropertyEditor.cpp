/*
 * Builds an editor for property representations: each becomes a row of a label and a control, laid
 * out in two columns. The editor listens to a property container, refreshes the matching rows when
 * a property changes, and on apply has each row write its value back before telling its listeners.
 * As an embedded page it has no buttons or background and closing does nothing. As an inline panel
 * or modal dialog it gets OK, Cancel and Apply buttons, where OK and Return apply and close with
 * 1, and Cancel, Escape and the window's close button close with 2. showModalDialog builds a
 * ModalPropertyDialog that the modal manager deletes once dismissed, and that lets go of its
 * container and listeners if its parent is deleted first.
 */
#include "ui/widgets/PropertyEditor.h"

#include "ui/widgets/BaseTheme.h"

#include <algorithm>

namespace
{
// The dialog form of the editor. It lives on the desktop until its modal state ends, then deletes itself. It
// watches the parent that opened it: the parent's container and listener go with the parent.
class ModalPropertyDialog final : public PropertyEditor, private juce::ComponentListener
{
public:
    // The parent's listener list is how componentBeingDeleted reaches this dialog; the destructor
    // unregisters only while the parent is still known.
    ModalPropertyDialog(const juce::String& title, zolt::PropertyContainer* container, juce::Component* parent_,
                        std::function<void(int)> onResult_)
        : PropertyEditor(title, container, modalDialog), parent(parent_), onResult(std::move(onResult_))
    {
        if (parent != nullptr)
            parent->addComponentListener(this);
    }

    ~ModalPropertyDialog() override
    {
        if (parent != nullptr)
            parent->removeComponentListener(this);
    }

    // Called from the modal callback with the result; does nothing once the parent's callback has
    // been dropped.
    void finished(int result)
    {
        if (onResult)
            onResult(result);
    }

private:
    // The parent's members, its container among them, are already destroyed when this is called.
    void componentBeingDeleted(juce::Component&) override
    {
        // The callback is cleared before exitModalState, so finished does not call back into the
        // deleted parent; ending counts as cancel (2).
        parent = nullptr;
        onResult = nullptr;
        forgetContainerAndListeners();
        setVisible(false);
        exitModalState(2);
    }

    juce::Component* parent;
    std::function<void(int)> onResult;
};

std::unique_ptr<juce::TextButton> makeButton(const char* caption, const char* tooltip, juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::TextButton>(juce::translate(caption), juce::translate(tooltip));
    button->addListener(listener);
    return button;
}
} // namespace

// Only the dialog and panel forms resize to their rows by default. Apply is added hidden;
// showModalDialog shows it when it is given a listener. The editor watches its own key presses for
// Return and Escape.
PropertyEditor::PropertyEditor(const juce::String& title, zolt::PropertyContainer* container_, UsageMode mode)
    : container(container_), usageMode(mode), autoResize(mode != embeddedPage)
{
    setName(title);
    if (container != nullptr)
        container->addListener(this);

    if (usageMode != embeddedPage)
    {
        setSize(600, 100);
        okButton = makeButton("OK", "Applies changes and closes window", this);
        cancelButton = makeButton("Cancel", "Closes window without applying any changes", this);
        applyButton = makeButton("Apply", "Applies changes", this);
        addAndMakeVisible(*okButton);
        addAndMakeVisible(*cancelButton);
        addChildComponent(*applyButton);
        placeButtons();
        setOpaque(true);
        addKeyListener(this);
    }
}

PropertyEditor::~PropertyEditor()
{
    if (usageMode != embeddedPage)
        removeKeyListener(this);
    if (container != nullptr)
        container->removeListener(this);
    // Rows are released in the destructor body, before the buttons and other members are
    // destroyed.
    rows.clear();
}

// Types 0 and 1 get a text editor; multiple-choice and button rows are made only when the
// representation is of the matching class. A null representation, a failed cast or an unknown type
// adds nothing and gives no error.
void PropertyEditor::addRepresentation(std::shared_ptr<zolt::BasePropertyRepresentation> representation)
{
    if (representation == nullptr)
        return;

    std::shared_ptr<BasePropertyUiElement> row;
    switch (representation->getType())
    {
    case 0:
    case 1: row = std::make_shared<TextEditorUiElement>(this, container, representation); break;
    case zolt::BasePropertyRepresentation::multipleChoice:
        if (dynamic_cast<zolt::MultipleChoiceBase*>(representation.get()) != nullptr)
            row = std::make_shared<MultipleChoiceUiElement>(this, container, representation);
        break;
    case zolt::BasePropertyRepresentation::button:
        if (dynamic_cast<zolt::ButtonRepresentation*>(representation.get()) != nullptr)
            row = std::make_shared<ButtonUiElement>(this, container, representation);
        break;
    case zolt::BasePropertyRepresentation::header:
        row = std::make_shared<HeaderUiElement>(this, container, representation);
        break;
    default: break;
    }
    if (row == nullptr)
        return;

    if (auto* control = row->getControlComponent())
        addAndMakeVisible(control);
    if (auto* label = row->getLabelComponent())
        addAndMakeVisible(label);
    rows.push_back(std::move(row));
    updateLayout();
}

void PropertyEditor::addRepresentations(const Representations& representations)
{
    for (const auto& representation : representations)
        addRepresentation(representation);
    // The closing layout also runs for an empty list.
    updateLayout();
}

void PropertyEditor::clearRepresentations()
{
    rows.clear();
    updateLayout();
}

void PropertyEditor::setAutoResize(bool shouldResize)
{
    autoResize = shouldResize;
    updateLayout();
}

// Rows go down a label column at x 16 and a control column at x 240. A control without a label (a button, or a
// row without a name) sits at the right end of the line of the last labelled row, which gives up its room.
void PropertyEditor::updateLayout()
{
    const int width = getWidth();
    int y = 16;
    juce::Component* previous = nullptr;
    for (const auto& row : rows)
    {
        auto* label = row->getLabelComponent();
        auto* control = row->getControlComponent();
        if (label != nullptr && control == nullptr)
        {
            // A label without a control is a full-width header line; it ends the last labelled
            // row, so a following labelless control is not attached to an earlier line.
            label->setBounds(16, y, width, 32);
            y += 40;
            previous = nullptr;
        }
        else if (label != nullptr)
        {
            const int height = std::max(control->getHeight(), 24);
            control->setBounds(240, y, width - 256, height);
            label->setBounds(16, y, 224, height);
            y += height + 8;
            previous = control;
        }
        else if (control != nullptr && previous != nullptr)
        {
            const auto line = previous->getBounds();
            const int buttonWidth = std::min(line.getWidth(), 32);
            // Example: a 600 px editor has controls at x 240, 344 wide; a button row takes the
            // last 32 px, x 552 to 584, and the control shrinks to 344 - 32 - 8 = 304.
            control->setBounds(line.getRight() - buttonWidth, line.getY(), buttonWidth, line.getHeight());
            const int rest = line.getWidth() - buttonWidth;
            previous->setBounds(line.withWidth(rest < 8 ? 0 : rest - 8));
        }
        else if (control != nullptr)
            control->setBounds(width - 48, y, 32, std::max(control->getHeight(), 24));
    }

    if (autoResize)
        setSize(600, usageMode == embeddedPage ? y : y + 48);
}

void PropertyEditor::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void PropertyEditor::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void PropertyEditor::apply()
{
    // Copies: a row's notification or a listener may change either list.
    const auto appliedRows = rows;
    // Rows write their values before listeners are told, so listeners see the applied state in the
    // container.
    for (const auto& row : appliedRows)
        row->apply();
    const auto told = listeners;
    for (auto* listener : told)
        listener->onApply(this, container);
}

void PropertyEditor::buttonClicked(juce::Button* button)
{
    // apply may delete the editor through a row or a listener; the SafePointer keeps close from
    // running on a freed object. Cancel closes without applying.
    const SafePointer<PropertyEditor> self(this);
    if (button == applyButton.get())
        apply();
    else if (button == okButton.get())
    {
        apply();
        if (self != nullptr)
            close(1);
    }
    else if (button == cancelButton.get())
        close(2);
}

bool PropertyEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        const SafePointer<PropertyEditor> self(this);
        apply();
        if (self != nullptr)
            close(1);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        close(2);
        return true;
    }
    // Other keys are not consumed and pass on to other key listeners.
    return false;
}

void PropertyEditor::close(int result)
{
    // An embedded page ignores close; it has no window or visibility of its own to end.
    if (usageMode == modalDialog)
        exitModalState(result);
    else if (usageMode == inlinePanel)
        setVisible(false);
}

void PropertyEditor::propertyChanged(int id, const Variant&)
{
    // Each row with the changed id updates itself; the value passed here is not used.
    for (const auto& row : rows)
        if (row->getKey() == id)
            row->update();
}

void PropertyEditor::displayValueChanged(int id, const Variant& value)
{
    const auto told = listeners;
    for (auto* listener : told)
        listener->onDisplayedValueChanged(this, id, value);
}

// The window's close button ends as cancel; unlike close, it also hides an embedded page.
void PropertyEditor::userTriedToCloseWindow()
{
    if (usageMode == modalDialog)
        exitModalState(2);
    else
        setVisible(false);
}

void PropertyEditor::paint(juce::Graphics& g)
{
    // Embedded pages leave the background to their host; the others paint one only under a
    // BaseTheme look-and-feel.
    if (usageMode == embeddedPage)
        return;
    if (auto* theme = dynamic_cast<BaseTheme*>(&getLookAndFeel()))
        theme->paintBackground(g, getWidth(), getHeight());
}

void PropertyEditor::resized()
{
    updateLayout();
    placeButtons();
}

void PropertyEditor::placeButtons()
{
    // Buttons sit 44 px above the bottom, 96 px wide at 104 px steps. Missing buttons are skipped;
    // a hidden Apply button still takes the third slot.
    const int y = getHeight() - 44;
    int x = 16;
    for (auto* button : { okButton.get(), cancelButton.get(), applyButton.get() })
        if (button != nullptr)
        {
            button->setBounds(x, y, 96, 28);
            x += 104;
        }
}

void PropertyEditor::forgetContainerAndListeners()
{
    // The container is already destroyed, so it is only forgotten, not unregistered from.
    container = nullptr;
    for (auto& row : rows)
        row->forgetContainer();
    listeners.clear();
}

void PropertyEditor::showModalDialog(const juce::String& title, zolt::PropertyContainer* container,
                                     juce::Component* parent, const Representations& representations,
                                     Listener* listener, std::function<void(int result)> onResult)
{
    // The dialog is not owned here: the last argument to enterModalState has the modal manager
    // delete it after dismissal. The callback goes through a SafePointer, so it does nothing if
    // the dialog is already gone.
    auto* dialog = new ModalPropertyDialog(title, container, parent, std::move(onResult));
    if (listener != nullptr)
    {
        dialog->getApplyButton()->setVisible(true);
        dialog->addListener(listener);
    }
    if (representations.empty())
        dialog->addRepresentation(std::make_shared<zolt::HeaderRepresentation>(
            -1, juce::translate("No properties to edit... :(").toStdString()));
    else
        dialog->addRepresentations(representations);

    // The parent does not position the dialog: it is centred on the main display.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        dialog->setCentrePosition(display->userArea.getCentre());
    dialog->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
    dialog->setVisible(true);
    dialog->toFront(true);

    const SafePointer<ModalPropertyDialog> safeDialog(dialog);
    dialog->enterModalState(true, juce::ModalCallbackFunction::create([safeDialog](int result) {
                                if (safeDialog != nullptr)
                                    safeDialog->finished(result);
                            }),
                            true);
}
