#include "tools/catalog/CreateCodePage.h"

namespace {

// The language driver bytes that this program and the common dBASE readers (GDAL, dbfread,
// python-dbf) all read as these code pages; not 0x57 for cp1252, which GDAL reads as
// ISO-8859-1.
constexpr CreateCodePage createCodePages[] = {
    {"cp437", "CP437", 0x01},
    {"cp850", "CP850", 0x02},
    {"cp1252", "WINDOWS-1252", 0x03},
};

} // namespace

std::optional<CreateCodePage> createCodePageNamed(const QString& label)
{
    for (const CreateCodePage& page : createCodePages) {
        if (label.compare(QLatin1String(page.label), Qt::CaseInsensitive) == 0)
            return page;
    }
    return std::nullopt;
}

CreateCodePage defaultCreateCodePage()
{
    return createCodePages[1];
}

QString codePageLabel(const QString& iconvName)
{
    QString label = iconvName.toLower();
    label.replace(QLatin1String("windows-"), QLatin1String("cp"));
    return label;
}
