// The re-save task's editor: a CLevelEditor behind ILevelResaver, installed
// by the task's registrar.
#ifndef QUILLO_ONLINE_UPDATELEVELS_EDITORRESAVER_H
#define QUILLO_ONLINE_UPDATELEVELS_EDITORRESAVER_H

#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/online/updatelevels/updatelevelstask.h"

#include <string>

namespace quillo {

class CLevelEditorResaver : public ILevelResaver
{
public:
    explicit CLevelEditorResaver(const std::string& emptyLevel);

    bool LoadLevel(const std::string& path) override;
    // Saved by the editor into a file of the per-user temp folder, read back
    // and removed: the text is exactly what the editor's save writes. The
    // editor then names that file as its own until the next load.
    bool SaveLevelText(std::string& text) override;

    CLevelEditor& GetEditor() { return myEditor; }

private:
    CLevelEditor myEditor;
};

} // namespace quillo

#endif
