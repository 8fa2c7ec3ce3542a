// Textures whose texels changed behind the sprites' backs (uploads, clears,
// copies) since the graphics task last asked, by their renderer's record:
// the task dirties the sprites that show them. Null stands for a change the
// renderer cannot pin on one texture (all of them made again); so does a
// list grown past any use, which the task takes as a change of everything.
#ifndef KEST_GFX_CORE_CHANGEDTEXTURES_H
#define KEST_GFX_CORE_CHANGEDTEXTURES_H

#include <cstddef>
#include <vector>

namespace kest {

class CChangedTextures
{
public:
    void Note(const void* texture)
    {
        if (!myTextures.empty() && (myTextures.back() == texture || myTextures.front() == nullptr)) return;
        if (!texture || myTextures.size() >= MAX_NAMED)
        {
            myTextures.assign(1, nullptr);
            return;
        }
        myTextures.push_back(texture);
    }
    void NoteAll() { Note(nullptr); }
    // Moves the list into textures (emptied first) and starts a new one.
    void TakeInto(std::vector<const void*>& textures)
    {
        textures.clear();
        textures.swap(myTextures);
    }

private:
    static const std::size_t MAX_NAMED = 4096;
    std::vector<const void*> myTextures;
};

} // namespace kest

#endif
