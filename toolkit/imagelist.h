// toolkit/imagelist.h: the program's pictures. MainImageList holds them by the index that the
// menus, windows and lists name (the processes' picture is 10 wherever it shows); the item
// manager's tool buttons have pictures of their own. Each picture comes at 16 and 32 pixels
// from the program's resources.
#pragma once

#include <QIcon>

class QAction;
class QObject;
class QWidget;

struct ImageList {
    // 0 to 23 as the windows and menus name them, 24 the program's own picture.
    static constexpr int count = 25;
    // The picture at the index; a null icon outside the list.
    QIcon icon(int index) const;
};
extern const ImageList MainImageList;
inline constexpr int programimage = 24;

// The picture of the client edition, which its ".ico" file beside the program also holds.
QIcon clientimage();

enum class ToolImage { edit, add, remove, find, findnext, details, connections };
QIcon toolimage(ToolImage image);

// Picture `index` of MainImageList becomes the window's icon or the entry's picture; the index
// is kept on the object, so that imageindex tells which picture shows.
void setwindowimage(QWidget* window, int index);
void setactionimage(QAction* action, int index);
// The index set by the two above; -1 when none was.
int imageindex(const QObject* object);
