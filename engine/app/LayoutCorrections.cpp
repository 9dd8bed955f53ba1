// The layout corrections file, properties\corrections.xml: one element per correction, its
// fields as attributes, read in any letter case and written capitalised.
//
// <Corrections>
// 	<Correction Name="MenuTitle" X="12" Font="2" Shadow="false" />
// </Corrections>
#include "engine/app/LayoutEditorHook.h"

#include "engine/app/VeskAppBase.h"
#include "engine/core/FileSystem.h"
#include "engine/core/TextFile.h"
#include "framework/files/XMLParser.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"

#include <cmath>
#include <limits>

namespace
{

// A field of the record and the attribute that holds it. Numbers that are not set hold their
// default and are left out of the file; every other value is written, so everything that was
// read comes back.
enum class Kind
{
    Int,
    Float, // written truncated toward zero, read as a whole number
    Bool,
};

struct Field
{
    const char16_t* attribute; // as written; read in any case
    Kind kind;
    int LayoutCorrection::*intField;
    float LayoutCorrection::*floatField;
    bool LayoutCorrection::*boolField;
};

constexpr Field IntField(const char16_t* attribute, int LayoutCorrection::*field)
{
    return Field{attribute, Kind::Int, field, nullptr, nullptr};
}
constexpr Field FloatField(const char16_t* attribute, float LayoutCorrection::*field)
{
    return Field{attribute, Kind::Float, nullptr, field, nullptr};
}
constexpr Field BoolField(const char16_t* attribute, bool LayoutCorrection::*field)
{
    return Field{attribute, Kind::Bool, nullptr, nullptr, field};
}

// In the order they are written.
const Field kFields[] = {
    FloatField(u"X", &LayoutCorrection::x),
    FloatField(u"Y", &LayoutCorrection::y),
    IntField(u"Font", &LayoutCorrection::font),
    FloatField(u"Size", &LayoutCorrection::size),
    IntField(u"R", &LayoutCorrection::r),
    IntField(u"G", &LayoutCorrection::g),
    IntField(u"B", &LayoutCorrection::b),
    IntField(u"A", &LayoutCorrection::a),
    IntField(u"Draw", &LayoutCorrection::draw),
    IntField(u"Horizontal", &LayoutCorrection::horizontal),
    IntField(u"Vertical", &LayoutCorrection::vertical),
    BoolField(u"Warp", &LayoutCorrection::warp),
    IntField(u"StrokeSize", &LayoutCorrection::strokeSize),
    IntField(u"StrokeR", &LayoutCorrection::strokeR),
    IntField(u"StrokeG", &LayoutCorrection::strokeG),
    IntField(u"StrokeB", &LayoutCorrection::strokeB),
    BoolField(u"Shadow", &LayoutCorrection::shadow),
    IntField(u"ShadowA", &LayoutCorrection::shadowAlpha),
    IntField(u"ShadowX", &LayoutCorrection::shadowX),
    IntField(u"ShadowY", &LayoutCorrection::shadowY),
};

const LayoutCorrection kDefaults;

// The float as the whole number the reader takes back: truncated toward zero, held to the
// 32-bit range (a value that is no number gives 0).
int Truncated(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return std::isnan(value) ? 0
               : value < 0.0f    ? std::numeric_limits<int>::min()
                                 : std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// The value text of the field, or nothing when the field is left out.
bool ValueText(const LayoutCorrection& record, const Field& field, String& text)
{
    switch (field.kind)
    {
    case Kind::Int:
        if (record.*field.intField == kDefaults.*field.intField)
            return false;
        text = IntToString(record.*field.intField);
        return true;
    case Kind::Float: {
        float value = record.*field.floatField;
        float fallback = kDefaults.*field.floatField;
        if (value == fallback)
            return false;
        int whole = Truncated(value);
        // A value that is not set (below 0, when the default is) stays not set when read back.
        if (fallback < 0.0f && value < 0.0f && (whole >= 0 || static_cast<float>(whole) == fallback))
            return false;
        text = IntToString(whole);
        return true;
    }
    case Kind::Bool:
        if (record.*field.boolField == kDefaults.*field.boolField)
            return false;
        text = BoolToString(record.*field.boolField);
        return true;
    }
    return false;
}

void StoreValue(LayoutCorrection& record, const Field& field, const String& value)
{
    switch (field.kind)
    {
    case Kind::Int:
        record.*field.intField = static_cast<int>(StringToInt(value));
        break;
    case Kind::Float:
        record.*field.floatField = static_cast<float>(StringToInt(value));
        break;
    case Kind::Bool:
        record.*field.boolField = StringToBool(value);
        break;
    }
}

String CorrectionLine(const LayoutCorrection& record)
{
    String line =
        u"\t<Correction Name=\"" + AttributeText(record.name != nullptr ? record.name : u"") + u"\" ";
    for (const Field& field : kFields)
    {
        String text;
        if (ValueText(record, field, text))
            line += String(field.attribute) + u"=\"" + text + u"\" ";
    }
    return line + u"/>";
}

String FolderOf(const String& path)
{
    std::size_t slash = path.find_last_of(u"\\/");
    return slash == String::npos ? String() : path.substr(0, slash);
}

void MakeFolder(const String& folder)
{
    if (!folder.empty() && !FolderExists(MakePathPair(folder)))
        Vesk::CreateFolderPath(NarrowString(MakePathPair(folder).path));
}

} // namespace

String LayoutEditorHook::CorrectionsPath()
{
    return WidenString(Vesk::GetAppDataFolder()) + kCorrectionsFolder + kCorrectionsFileName;
}

void LayoutEditorHook::ReadCorrections()
{
    if (mCorrectionsRead)
        return;
    mCorrectionsRead = true;
    String path = CorrectionsPath();
    MakeFolder(FolderOf(path));
    // The copy the game came with, until one of the player's own has been written.
    if (!FileExists(path))
        path = String(kCorrectionsFolder) + kCorrectionsFileName;

    Vesk::XMLParser parser;
    parser.SetUTF8Encoding();
    if (!parser.OpenFile(NarrowString(path)))
        return;
    Vesk::XMLElement element;
    while (parser.NextElement(&element))
    {
        if (element.mType != Vesk::XMLElement::TYPE_START || ToLower(element.mValue) != u"correction")
            continue;
        gc<LayoutCorrection> record(new LayoutCorrection);
        String name;
        for (const auto& [attribute, value] : element.mAttributes)
        {
            String key = ToLower(attribute);
            try
            {
                if (key == u"name")
                {
                    name = value;
                    continue;
                }
                for (const Field& field : kFields)
                {
                    if (key == ToLower(field.attribute))
                    {
                        StoreValue(*record, field, value);
                        break;
                    }
                }
            }
            catch (int)
            {
                // A value that is no number (or no truth value) leaves the field at its default.
            }
        }
        nameCopies.push_back(name);
        record->name = nameCopies.back().c_str();
        corrections[ToLower(name)] = record;
    }
    if (parser.HasFailed())
    {
        Vesk::OutputDebug(u"The layout corrections %s are damaged (%s, line %d); the corrections before that "
                          u"point are kept\n",
                          path.c_str(), parser.GetErrorText().c_str(), parser.GetCurrentLineNum());
    }
}

bool LayoutEditorHook::WriteCorrections()
{
    // Never an empty table over corrections that were not read.
    ReadCorrections();
    String path = CorrectionsPath();
    MakeFolder(FolderOf(path));
    bool written = WriteTextFile(path, u"layout corrections", [this](Platform::HANDLE file) {
        WriteFileLine(file, u"<Corrections>");
        for (const auto& [key, record] : corrections)
            WriteFileLine(file, CorrectionLine(*record));
        WriteFileString(file, u"</Corrections>");
    });
    if (!written)
    {
        mWriteFailed = true;
        return false;
    }
    mWriteFailed = false;
    if (application != nullptr)
        application->OnCorrectionsSaved();
    correctionsSaved = true;
    return true;
}
