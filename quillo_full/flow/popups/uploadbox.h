// The upload box: level name, description and tags for sharing a level. The
// upload itself belongs to the web service, a higher room, which installs
// itself with SetUploadService; without it nobody is logged in, and the
// upload does what the web service does then: nothing but a log line.
#ifndef QUILLO_FLOW_UPLOADBOX_H
#define QUILLO_FLOW_UPLOADBOX_H

#include "quillo_full/flow/popups/popupwindow.h"

#include <functional>

namespace quillo {

struct SUploadRequest
{
    std::string levelFile;
    std::string levelName;
    std::string description;
    std::string tags;
};

typedef std::function<void(const SUploadRequest&)> UploadService;
// An empty service restores the offline one.
void SetUploadService(UploadService service);

class CUpload : public CPopUpWidgetBox
{
public:
    static const SPopUpBoxLayout LAYOUT;

    CUpload(kest::ui::CWidget* parent, const std::string& levelFile);
    ~CUpload() override;

    // At any time, sliding or not.
    void Close() override { myClosed = true; }
    void CloseBox() { Close(); }
    void Upload();
    void FocusNext();

    kest::ui::CTextInputWidget* GetLevelNameInput() const { return myLevelNameInput; }
    kest::ui::CTextInputWidget* GetDescriptionInput() const { return myDescriptionInput; }
    kest::ui::CTextInputWidget* GetTagsInput() const { return myTagsInput; }
    kest::ui::CButtonWidget* GetUploadButton() const { return myUploadButton; }
    kest::ui::CButtonWidget* GetCancelButton() const { return myCancelButton; }

private:
    kest::ui::CTextInputWidget* myLevelNameInput;
    kest::ui::CTextInputWidget* myDescriptionInput;
    kest::ui::CTextInputWidget* myTagsInput;
    kest::ui::CButtonWidget* myCancelButton;
    kest::ui::CButtonWidget* myUploadButton;
    std::string myLevelFile;
};

} // namespace quillo

#endif
