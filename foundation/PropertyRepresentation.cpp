/*
 * Constructors and row kinds of the settings-dialog representations; each getType returns the kind
 * the property editor uses to pick a control.
 */
#include "foundation/PropertyRepresentation.h"

namespace zolt
{

BasePropertyRepresentation::BasePropertyRepresentation(int id_, const std::string& name_)
    : id(id_), name(name_)
{
}

// Presets default to empty, which gives a plain text field rather than a choice box.
TextEditorRepresentation::TextEditorRepresentation(int id_, const std::string& name_,
                                                   const std::list<std::string>& presets_)
    : BasePropertyRepresentation(id_, name_), presets(presets_)
{
}

int TextEditorRepresentation::getType() const
{
    return textEditor;
}

// Shared by every MultipleChoiceRepresentation, whatever its value type.
int MultipleChoiceBase::getType() const
{
    return multipleChoice;
}

// The glyph goes into the base's name, where the button shows it.
ButtonRepresentation::ButtonRepresentation(int id_, const std::string& glyph, std::function<void()> onClick_)
    : BasePropertyRepresentation(id_, glyph), onClick(std::move(onClick_))
{
}

int ButtonRepresentation::getType() const
{
    return button;
}

HeaderRepresentation::HeaderRepresentation(int id_, const std::string& name_)
    : BasePropertyRepresentation(id_, name_)
{
}

HeaderRepresentation::HeaderRepresentation(const std::string& name_)
    : BasePropertyRepresentation(-1, name_)
{
}

int HeaderRepresentation::getType() const
{
    return header;
}

} // namespace zolt
