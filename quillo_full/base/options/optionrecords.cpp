/*
 * Gives the option records their built-in values and carries their fields to and from XML. Each
 * Serialize passes its fields through QUILLO_OPTION to SerializeOption, which hands writing
 * straight to the XML library but, when reading, looks up the key itself so that a bad value can
 * be reported and the earlier one kept. Constructing GameplayOptions also needs the camera, for a
 * pin width given in pixels, and writing GameOptions first asks the renderer for the window mode.
 */
#include "quillo_full/base/options/optionrecords.h"

#include "kest/gfx/renderer/renderglobals.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"

#include <string>
#include <type_traits>

namespace quillo {

namespace {

// Text that is empty or all blanks gives an empty string. For " 12\n" the first kept character is
// at 1 and the last at 2, so the length is 2 - 1 + 1 = 2.
std::string TrimmedText(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A value of an option file that does not read leaves the option as it was
// (the earlier layer's value), with a warning naming the key and the text.
void ReportBadOption(const char* record, const std::string& key, const std::string& text, const std::string& kept)
{
    // The text is trimmed here because the content of an XML element can carry the line breaks and
    // indentation around it.
    kest::CLog::GetSingletonPtr()->Warning() << record << "::Serialize() - \"" << TrimmedText(text)
                                             << "\" is not a value for " << key << ", which stays " << kept
                                             << std::endl;
}

// Handles one field in either direction. T must be a value type of the XML library or
// CVector2<float>; another type stops the build at the static_assert below.
template <typename T>
void SerializeOption(kest::CXmlSerializeContext& context, const char* record, T& field, const char* key)
{
    if (!context.IsReading()) {
        kest::XmlSerialize(context, field, key);
        return;
    }
    const kest::CXmlNode* node = context.NextChild(key);
    // An absent key is normal, for instance in a file written before the option was added: the
    // field keeps its value and no warning is given.
    if (!node) return;
    // The branch is chosen at compile time, so a point is never passed to XmlTextToValue and a
    // plain value needs no x and y members.
    if constexpr (kest::xml::IsValueType<T>::value) {
        // The kept value in the warning is read from the field after the failed parse, so it shows
        // what the option really holds from now on.
        if (!kest::XmlTextToValue(node->GetContent(), field))
            ReportBadOption(record, key, node->GetContent(), kest::XmlValueToText(field));
    } else {
        static_assert(std::is_same<T, CVector2<float> >::value, "an option is a value or a point");
        // One attribute per component.
        for (const char* component : {"x", "y"}) {
            // A scratch value: this loop only tests and reports, and the field itself is filled by
            // XmlNodeToValue below. The key in a warning gains the component, as in "ropeExtents
            // y".
            float read = 0;
            // A component that is not given at all is no error; only one that is present and does
            // not read is reported.
            if (node->HasAttribute(component) && !kest::XmlReadAttribute(node, component, read))
                ReportBadOption(record, std::string(key) + " " + component,
                                node->GetAttributeRef(component).ToString(),
                                kest::XmlValueToText(component[0] == 'x' ? field.x : field.y));
        }
        // Runs even after a warning, so a good x still gets its chance when y is bad.
        kest::XmlNodeToValue(node, field);
    }
}

} // namespace

// Each key is its field's name; the lists below are the file order. Every
// Serialize names its record for the warnings.
#define QUILLO_OPTION(field) SerializeOption(context, record, field, #field)

// Every switch starts off, so a developer feature runs only when an option file or code turns it
// on.
DebugOptions::DebugOptions()
    : runningDebug(false), physicsShowWireframeCollisions(false),
      physicsCollisionsRotateBalls(false), physicsShowCollisions(false),
      showScriptedLinesInLog(false), physicsPrintOutImpactInfo(false), runAutomatedTests(false),
      saveDrawnDrawings(false), logSkippingFrames(false), automaticRecording(false),
      mapEditing(false), mapEditingRedrawConnections(false), mapCreateIslandPng(false)
{
}

void DebugOptions::Serialize(kest::CXmlSerializeContext& context)
{
    // QUILLO_OPTION uses the names record and context from the surrounding function, so both must
    // keep these names here and in the other two Serialize methods.
    const char* const record = "DebugOptions";
    // The key is the field's name turned into text, so renaming a field also renames its key, and
    // values stored under the old key are no longer found.
    QUILLO_OPTION(runningDebug);
    QUILLO_OPTION(physicsShowWireframeCollisions);
    QUILLO_OPTION(physicsCollisionsRotateBalls);
    QUILLO_OPTION(physicsShowCollisions);
    QUILLO_OPTION(showScriptedLinesInLog);
    QUILLO_OPTION(physicsPrintOutImpactInfo);
    QUILLO_OPTION(runAutomatedTests);
    QUILLO_OPTION(saveDrawnDrawings);
    QUILLO_OPTION(logSkippingFrames);
    QUILLO_OPTION(automaticRecording);
    QUILLO_OPTION(mapEditing);
    QUILLO_OPTION(mapEditingRedrawConnections);
    QUILLO_OPTION(mapCreateIslandPng);
}

//-----------------------------------------------------------------------------

GameplayOptions::GameplayOptions()
    : screenWidth(1024), screenHeight(768), userPinMaxWidths(),
      userPinsCanBeAttachedToTheBall(false), userPinsCanBeAttachedToBackground(false),
      userPinInGameRadius(0.35f), wallPinInGameRadius(0.25f),
      userPinsAttachToMultipleBodies(true), showUserPinsAtSinglePointWallpins(true),
      useTheRightMouseButton(true), touchpadDoubleClickTime(750), drawingAnimationDuration(2000),
      mouseOnlyMenu(0), mouseOnlyMenuExecute("Game::EscPressed()"),
      showOnlySinglePointWallpins(true), showMapAfterLevelFinish(true),
      showFloatingMovingBoat(true), showStarCounter(true), physicsLineBoxThickness(0.035f),
      physicsDefaultDensity(1.0f), physicsDefaultRestitution(0.15f), physicsWorldWidth(50.0f),
      physicsWorldHeight(50.0f), physicsDoHollowObjectsIfSomethingIsInside(true),
      physicsDoHollowObjectsInEditor(false), editorSelectionBuffer(0.85f), forcePinBuffer(0.85f),
      normalPinBuffer(0.85f), resetBallIfShapeLifting(false),
      gameResetThingsIfLevelFinished(false), useOnlyLineMethod(false), highDetailPixelPlot(3.0f),
      highDetailPixelChange(0.15f), lowDetailPixelPlot(9.0f), lowDetailPixelChange(4.5f),
      quilloBallRadius(0.75f), quilloBallRestitution(0.3f), ropeInUse(true),
      ropeExtents(1.0f, 0.2f), ropeFriction(0.9f), ropeDensity(0.5f), ropeOverlap(0.2f),
      ropeUserPinExtraRadius(0.3f), ropeOnePinRopesInUse(false), ropeAllowRopeFixing(true),
      rocketImpactThreshold(5.0f), ballClickForceInUse(true), ballClickForceLinear(500.0f),
      ballClickForceAngular(4.95f), ballClickTimeout(2500), customCursorsInUse(true),
      waitBeforeLoadingNextLevel(0), editorMouseWheelRotationStep(0.05f), editorZoomCamera(true),
      editorZoomInTime(1500), editorZoomOutTime(1500), editorUndoHistorySize(50),
      playSoundEffects(true), mapCanWeDrawOnZoomOut(false), mainMenuStopMotion(false)
{
    // The widths are set here in the body, replacing the empty value of the initialiser list, as
    // both components come from one camera lookup.
    const CVector2<float>& perUnit = CCamera::GetSingletonPtr()->GetPixelsPerUnit();
    const int pinPixels = 32;
    // The divisor is a float, so nothing is truncated: at 64 pixels per unit, 32 pixels become 0.5
    // units. An option file read later can still replace the result.
    userPinMaxWidths = CVector2<float>(pinPixels / perUnit.x, pinPixels / perUnit.y);
}

// A new field needs a line here as well as an initialiser; without the line it is neither saved
// nor read and keeps its built-in value. The order here sets the file order and differs from the
// declaration, where wallPinInGameRadius directly follows userPinInGameRadius.
void GameplayOptions::Serialize(kest::CXmlSerializeContext& context)
{
    const char* const record = "GameplayOptions";
    QUILLO_OPTION(screenWidth);
    QUILLO_OPTION(screenHeight);
    // A point, so it is read from x and y attributes instead of element text; ropeExtents is the
    // other one.
    QUILLO_OPTION(userPinMaxWidths);
    QUILLO_OPTION(userPinsCanBeAttachedToTheBall);
    QUILLO_OPTION(userPinsCanBeAttachedToBackground);
    QUILLO_OPTION(userPinInGameRadius);
    QUILLO_OPTION(userPinsAttachToMultipleBodies);
    QUILLO_OPTION(showUserPinsAtSinglePointWallpins);
    QUILLO_OPTION(wallPinInGameRadius);
    QUILLO_OPTION(useTheRightMouseButton);
    QUILLO_OPTION(touchpadDoubleClickTime);
    QUILLO_OPTION(mouseOnlyMenu);
    QUILLO_OPTION(mouseOnlyMenuExecute);
    QUILLO_OPTION(drawingAnimationDuration);
    QUILLO_OPTION(physicsLineBoxThickness);
    QUILLO_OPTION(physicsDefaultDensity);
    QUILLO_OPTION(physicsDefaultRestitution);
    QUILLO_OPTION(physicsWorldWidth);
    QUILLO_OPTION(physicsWorldHeight);
    QUILLO_OPTION(physicsDoHollowObjectsIfSomethingIsInside);
    QUILLO_OPTION(physicsDoHollowObjectsInEditor);
    QUILLO_OPTION(editorSelectionBuffer);
    QUILLO_OPTION(editorZoomCamera);
    QUILLO_OPTION(editorZoomInTime);
    QUILLO_OPTION(editorZoomOutTime);
    QUILLO_OPTION(editorUndoHistorySize);
    QUILLO_OPTION(forcePinBuffer);
    QUILLO_OPTION(normalPinBuffer);
    QUILLO_OPTION(resetBallIfShapeLifting);
    QUILLO_OPTION(showMapAfterLevelFinish);
    QUILLO_OPTION(showFloatingMovingBoat);
    QUILLO_OPTION(showStarCounter);
    QUILLO_OPTION(showOnlySinglePointWallpins);
    QUILLO_OPTION(useOnlyLineMethod);
    QUILLO_OPTION(highDetailPixelPlot);
    QUILLO_OPTION(highDetailPixelChange);
    QUILLO_OPTION(lowDetailPixelPlot);
    QUILLO_OPTION(lowDetailPixelChange);
    QUILLO_OPTION(quilloBallRadius);
    QUILLO_OPTION(quilloBallRestitution);
    QUILLO_OPTION(gameResetThingsIfLevelFinished);
    QUILLO_OPTION(ropeInUse);
    QUILLO_OPTION(ropeExtents);
    QUILLO_OPTION(ropeFriction);
    QUILLO_OPTION(ropeDensity);
    QUILLO_OPTION(ropeOverlap);
    QUILLO_OPTION(ropeUserPinExtraRadius);
    QUILLO_OPTION(ropeOnePinRopesInUse);
    QUILLO_OPTION(ropeAllowRopeFixing);
    QUILLO_OPTION(rocketImpactThreshold);
    QUILLO_OPTION(ballClickForceInUse);
    QUILLO_OPTION(ballClickForceLinear);
    QUILLO_OPTION(ballClickForceAngular);
    QUILLO_OPTION(ballClickTimeout);
    QUILLO_OPTION(customCursorsInUse);
    QUILLO_OPTION(waitBeforeLoadingNextLevel);
    QUILLO_OPTION(editorMouseWheelRotationStep);
    QUILLO_OPTION(playSoundEffects);
    QUILLO_OPTION(mapCanWeDrawOnZoomOut);
    QUILLO_OPTION(mainMenuStopMotion);
}

//-----------------------------------------------------------------------------

// Automatic updates stay off: nothing the game downloads is ever run.
GameOptions::GameOptions()
    : fullscreen(FULLSCREEN), resolution(1024), resolutionY(0), soundFxVolume(1.0f),
      musicVolume(1.0f), automaticUpdates(false), playOffline(false), showWelcomeMessage(true),
      touchpadControlsInUse(false), language("en")
{
}

void GameOptions::Serialize(kest::CXmlSerializeContext& context)
{
    const char* const record = "GameOptions";
    // Must come before the fields are written, so that the file records the mode of the running
    // window. Reading skips it, so the mode from the file stands.
    if (context.IsWriting()) SyncFullscreen();
    QUILLO_OPTION(fullscreen);
    QUILLO_OPTION(resolution);
    QUILLO_OPTION(resolutionY);
    QUILLO_OPTION(soundFxVolume);
    QUILLO_OPTION(musicVolume);
    QUILLO_OPTION(automaticUpdates);
    QUILLO_OPTION(playOffline);
    QUILLO_OPTION(showWelcomeMessage);
    QUILLO_OPTION(touchpadControlsInUse);
    QUILLO_OPTION(language);
}

void GameOptions::SyncFullscreen()
{
    // The renderer globals are those of the backend whose window task runs
    // (the Direct3D window installs its own).
    const kest::CRenderState* state = kest::impl::GetRendererGlobals()->GetRenderState();
    // Without a render state or a known mode the loaded value is kept, so a save made before a
    // window has set its mode does not lose the player's choice.
    if (state && state->modeKnown) fullscreen = state->fullscreenMode;
}

#undef QUILLO_OPTION

} // namespace quillo
