#include "toolkit/imagelist.h"

#include <QAction>
#include <QString>
#include <QWidget>

#include <array>
#include <initializer_list>

const ImageList MainImageList;

namespace {

// The pictures are files of the resource, named after what they show; the same subject shows
// the same picture, in the menu as in the item manager.
constexpr std::array<const char*, ImageList::count> names{
    "alternatives",        // 0  menu: Alternatives
    "processes",           // 1  menu: Process data
    "industries",          // 2  menu: Industry IO-tables
    "categories",          // 3  menu: Categories
    "totals",              // 4  menu: Intervention totals
    "families",            // 5  menu: Families
    "calculator",          // 6
    "helptopics",          // 7
    "notepad",             // 8
    "registerfiles",       // 9  Register files and icons
    "processes",           // 10
    "alternatives",        // 11
    "categories",          // 12
    "environmentalflows",  // 13
    "families",            // 14
    "economicflows",       // 15
    "industries",          // 16
    "classes",             // 17
    "compartments",        // 18
    "regions",             // 19
    "stages",              // 20
    "totals",              // 21
    "units",               // 22
    "attributes",          // 23
    "program",             // 24
};

// The program's own pictures come larger as well, for the desktop's task switcher.
QIcon picture(const char* name, std::initializer_list<int> sizes = {16, 32})
{
    QIcon icon;
    for (const int size : sizes) icon.addFile(QString(":/images/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

const char* const imageproperty = "imageindex";

}  // namespace

QIcon ImageList::icon(int index) const
{
    if (index < 0 || index >= count) return {};
    if (index == programimage) return picture(names[programimage], {16, 32, 48, 256});
    return picture(names[static_cast<std::size_t>(index)]);
}

QIcon clientimage() { return picture("client", {16, 32, 48, 256}); }

QIcon toolimage(ToolImage image)
{
    switch (image) {
    case ToolImage::edit: return picture("edit");
    case ToolImage::add: return picture("add");
    case ToolImage::remove: return picture("delete");
    case ToolImage::find: return picture("find");
    case ToolImage::findnext: return picture("findnext");
    case ToolImage::details: return picture("details");
    case ToolImage::connections: return picture("connections");
    }
    return {};
}

void setwindowimage(QWidget* window, int index)
{
    window->setWindowIcon(MainImageList.icon(index));
    window->setProperty(imageproperty, index);
}

void setactionimage(QAction* action, int index)
{
    action->setIcon(MainImageList.icon(index));
    action->setProperty(imageproperty, index);
}

int imageindex(const QObject* object)
{
    const QVariant index = object->property(imageproperty);
    return index.isValid() ? index.toInt() : -1;
}
