/*
 * Builds the form for sharing a level and hands what the player typed to an upload service
 * installed from outside. The constructor lays out the texts, three fields and two buttons, then
 * connects their signals to the box's own methods. Tab moves the focus round the fields, and
 * Upload gathers their texts with the level file into one request. The service is shared by all
 * upload boxes and is looked up at each upload, so it may be installed after a box was opened.
 */
#include "quillo_full/flow/popups/uploadbox.h"

#include "kest/utils/log/log.h"

namespace quillo {

namespace {

// Being local to the function, the service is constructed at the first call, so it can be set even
// during static initialisation. Empty means offline.
UploadService& Service()
{
    static UploadService service;
    return service;
}

const char* const DESC_SPRITE = "data/gfx/ui/upload_input_desc.xml";
const char* const INPUT_SPRITE = "data/gfx/ui/upload_input.xml";
const char* const BUTTON_SPRITE = "data/gfx/ui/upload_small_button.xml";

} // namespace

void SetUploadService(UploadService service) { Service() = std::move(service); }

// The box waits at y -550: with a height of 487 its lower edge is at -63, above the screen. At
// rest it stands at (274, 170).
const SPopUpBoxLayout CUpload::LAYOUT = {"upload_lox", "data/gfx/ui/upload_background.xml", 477, 487,
                                         CVector2<float>(276, -550), CVector2<float>(274, 170)};

CUpload::CUpload(kest::ui::CWidget* parent, const std::string& levelFile)
    : CPopUpWidgetBox(parent, LAYOUT), myLevelNameInput(nullptr), myDescriptionInput(nullptr), myTagsInput(nullptr),
      myCancelButton(nullptr), myUploadButton(nullptr), myLevelFile(levelFile)
{
    using kest::ui::Rect;
    AddLabel("login_decoration", "data/gfx/ui/upload_title.png", Rect(0, 0, 313, 59), std::string());
    AddButton("login_decoration", "data/gfx/ui/upload_description.xml", Rect(83, 62, 337, 69), "LOL_TIME_TO_SHARE");
    AddButton("login_decoration", DESC_SPRITE, Rect(83, 133, 337, 21), "LOL_LEVEL_NAME");
    AddButton("login_decoration", DESC_SPRITE, Rect(83, 198, 337, 21), "LOL_DESCRIPTION");
    AddButton("login_decoration", DESC_SPRITE, Rect(83, 345, 337, 21), "LOL_TAGS");
    AddButton("login_decoration", DESC_SPRITE, Rect(83, 394, 337, 21), "LOL_SEPARATE_TAGS_WITH");
    myLevelNameInput = AddTextField(INPUT_SPRITE, Rect(83, 153, 321, 26), true);
    myDescriptionInput = AddTextField("data/gfx/ui/upload_big_input.xml", Rect(83, 218, 320, 108), false);
    myTagsInput = AddTextField(INPUT_SPRITE, Rect(83, 366, 321, 26), true);
    myCancelButton = AddButton("register", BUTTON_SPRITE, Rect(234, 444, 109, 43), "LOL_CANCEL");
    myUploadButton = AddButton("register", BUTTON_SPRITE, Rect(354, 444, 109, 43), "LOL_UPLOAD");

    for (kest::ui::CTextInputWidget* field : {myLevelNameInput, myDescriptionInput, myTagsInput})
    {
        field->myTabKey.Connect(this, &CUpload::FocusNext);
        field->myEscapeKey.Connect(this, &CUpload::CloseBox);
    }
    // Return uploads from the two small fields; in the description field it is left unconnected
    // here.
    myLevelNameInput->myReturnKey.Connect(this, &CUpload::Upload);
    myTagsInput->myReturnKey.Connect(this, &CUpload::Upload);
    myUploadButton->myClicked.Connect(this, &CUpload::Upload);
    myCancelButton->myClicked.Connect(this, &CUpload::CloseBox);
    SetFocus(myLevelNameInput);
}

CUpload::~CUpload() {}

void CUpload::FocusNext()
{
    // The order is name, description, tags and back to name. The last branch also catches focus
    // that is on no field of this box.
    kest::ui::CWidget* focus = kest::ui::GetFocusWidget();
    if (focus == myLevelNameInput)
        SetFocus(myDescriptionInput);
    else if (focus == myDescriptionInput)
        SetFocus(myTagsInput);
    else
        SetFocus(myLevelNameInput);
}

void CUpload::Upload()
{
    // The texts are copied into the request before the call, so it stays valid if the service
    // destroys this box. For the same reason nothing after the call may touch a member.
    const SUploadRequest request{myLevelFile, myLevelNameInput->GetText(), myDescriptionInput->GetText(),
                                 myTagsInput->GetText()};
    // The service may replace this box with its connecting box.
    if (Service())
    {
        // The call runs on a copy, so a service that installs another one meanwhile does not
        // destroy the function being executed.
        const UploadService service = Service();
        service(request);
    }
    else
        kest::CLog::GetSingletonPtr()->Warning()
            << "CWebInterface::Upload() - no web service in this build, nobody is logged in: the level is not uploaded"
            << std::endl;
}

} // namespace quillo
