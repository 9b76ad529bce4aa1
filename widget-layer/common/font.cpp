#include "widgets/font.h"

void TFont::SetName(const std::string &Value)
{
    name_ = Value;
    changed();
}

void TFont::SetHeight(int Value)
{
    height_ = Value;
    changed();
}

void TFont::SetPitch(TFontPitch Value)
{
    pitch_ = Value;
    changed();
}

void TFont::SetColor(TColor Value)
{
    color_ = Value;
    changed();
}

void TFont::SetCharset(TFontCharset Value)
{
    charset_ = Value;
    changed();
}

void TFont::Assign(const TFont &Source)
{
    name_ = Source.name_;
    height_ = Source.height_;
    pitch_ = Source.pitch_;
    color_ = Source.color_;
    charset_ = Source.charset_;
    changed();
}

void TFont::changed()
{
    if (OnChange) {
        OnChange(this);
    }
}
