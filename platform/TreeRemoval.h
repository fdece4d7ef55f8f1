#pragma once

#include <QString>

// Removes a file, a link or a folder with everything below it, never following a symbolic
// link: a link is removed itself, wherever it points, so that nothing outside the tree is ever
// touched (a folder of the cache that a user replaced by a link to another disk keeps what the
// link's target holds). Folders of this user that lack write or search permission are opened
// up first; anything of another user is left alone.
class TreeRemoval
{
public:
    // True when nothing is left at `path` (also when there was nothing); false when something
    // below it could not be removed or the tree is deeper than `depthLimit`.
    static bool remove(const QString& path);

    // Deeper than any tree the program makes (an image's folders are taken 32 levels deep);
    // it bounds the descriptors held open at once.
    static constexpr int depthLimit = 64;
};
