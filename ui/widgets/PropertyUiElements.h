#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/PropertyRepresentation.h"
#include "ui/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PropertyEditor;

// One row of a PropertyEditor: the label and the control for one property representation, and the two
// directions of value transfer. update shows the container's value in the control; apply writes the control's
// value into the container. Rows are plain objects that own their label and control; the editor adds those to
// itself as children.
class BasePropertyUiElement
{
public:
    BasePropertyUiElement(PropertyEditor* editor, zolt::PropertyContainer* container,
                          std::shared_ptr<zolt::BasePropertyRepresentation> representation);
    virtual ~BasePropertyUiElement();

    // The control, or null when the row has none.
    virtual juce::Component* getControlComponent();
    // The caption, or null: there is none for an empty name.
    virtual juce::Component* getLabelComponent();
    virtual void apply();
    virtual void update();

    // The property id the row edits (-1 for headers).
    int getKey() const { return key; }

    // Tells the editor about a value the control shows, unless the container holds the same bytes under the key.
    void notifyDisplayValueChange(const Variant& value);

    // The container is about to go: the row no longer reads or writes it (a control's pending
    // notification may still arrive).
    void forgetContainer() { container = nullptr; }

protected:
    // The container's value under the key, or null.
    const Variant* findStoredValue() const;

    PropertyEditor* editor;
    zolt::PropertyContainer* container;
    std::shared_ptr<zolt::BasePropertyRepresentation> representation;
    juce::String name;
    std::unique_ptr<juce::Label> label;
    int key;

private:
    JUCE_DECLARE_NON_COPYABLE(BasePropertyUiElement)
};

// A text field, or an editable box offering preset texts. The type of the value stored under the key decides how
// text and value convert; text that holds no number, or a number that is not finite, is refused for a number
// value, and an integer beyond the range of int is clamped to it.
class TextEditorUiElement : public BasePropertyUiElement
{
public:
    TextEditorUiElement(PropertyEditor* editor, zolt::PropertyContainer* container,
                        std::shared_ptr<zolt::BasePropertyRepresentation> representation);
    ~TextEditorUiElement() override;

    juce::Component* getControlComponent() override;
    void apply() override;
    void update() override;

    // The stored value as text; empty when nothing is stored or the type has no text form here.
    juce::String getPropertyText() const;
    // The text as a value of the stored type; empty when nothing is stored or the text is refused.
    Variant fromPropertyText(const juce::String& text) const;

private:
    juce::Component& control() const;

    std::unique_ptr<juce::ComboBox> presetBox;
    std::unique_ptr<juce::TextEditor> textEditor;
};

// A choice list. A choice value v is item id v, except 0, which is item id 0x7fffffff: id 0 means no selection.
class MultipleChoiceUiElement : public BasePropertyUiElement, private juce::ComboBox::Listener
{
public:
    MultipleChoiceUiElement(PropertyEditor* editor, zolt::PropertyContainer* container,
                            std::shared_ptr<zolt::BasePropertyRepresentation> representation);
    ~MultipleChoiceUiElement() override;

    juce::Component* getControlComponent() override;
    void apply() override;
    void update() override;

    static int itemIdOf(int value);
    static int valueOf(int itemId);

private:
    // Previews the chosen value; the container is not changed.
    void comboBoxChanged(juce::ComboBox* box) override;

    zolt::MultipleChoiceBase* choiceRepresentation;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::vector<std::pair<int, std::string>> choices;
};

// A section title in a bold font, without a control.
class HeaderUiElement : public BasePropertyUiElement
{
public:
    HeaderUiElement(PropertyEditor* editor, zolt::PropertyContainer* container,
                    std::shared_ptr<zolt::BasePropertyRepresentation> representation);
};

// An icon button whose glyph is the representation's name; a click runs the representation's callback.
class ButtonUiElement : public BasePropertyUiElement, private juce::Button::Listener
{
public:
    ButtonUiElement(PropertyEditor* editor, zolt::PropertyContainer* container,
                    std::shared_ptr<zolt::BasePropertyRepresentation> representation);
    ~ButtonUiElement() override;

    juce::Component* getControlComponent() override;
    // A button row shows no caption, even when it has a name.
    juce::Component* getLabelComponent() override;

private:
    void buttonClicked(juce::Button* button) override;

    std::function<void()> callback;
    std::unique_ptr<IconButton> button;
};
