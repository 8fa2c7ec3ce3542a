/*
 * Turns lines of the editor's console into calls on the level editor facade. The commands that
 * take arguments check their types through the small helpers first, then make one facade call and
 * answer with an empty string. CEditorCommands owns the command objects and the flags, and
 * Register hands their addresses to the console.
 */
#include "quillo_full/editor/console/editorcommands.h"

#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "quillo_full/editor/facade/leveleditor.h"
#include "quillo_full/world/core/levelsave.h"

namespace quillo {

namespace {

// A null list or one that is too short gives false, so callers may ask for any index from 0 up.
bool IsNumber(const kest::CConsoleArgs* args, int i)
{
    return args && args->Size() > i && args->IsType(i, kest::CVariable::TYPE_NUMBER);
}

bool IsText(const kest::CConsoleArgs* args, int i)
{
    return args && args->Size() > i && args->IsType(i, kest::CVariable::TYPE_STRING);
}

std::string TextOrEmpty(const kest::CConsoleArgs* args, int i)
{
    return IsText(args, i) ? args->GetString(i) : std::string();
}

// Missing or not a number: 0; else the low 8 bits of the whole part.
unsigned char Channel(const kest::CConsoleArgs* args, int i)
{
    if (!IsNumber(args, i)) return 0;
    const double value = args->GetNumber(i);
    // Written as a negation so that NaN, for which both comparisons are false, gives 0 as well.
    // The range also keeps the cast below defined.
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    // The cast drops the fraction and the mask wraps: 70.2 gives 70, 257 gives 1, -1 gives 255.
    return static_cast<unsigned char>(static_cast<long long>(value) & 0xff);
}

} // namespace

std::string CEditorChangeColorCmd::Execute(kest::CConsoleArgs* args)
{
    // Missing channels become 0, so SetDrawingColor(255) is 255, 0, 0.
    myEditor->SetDrawingColor(kest::CColor<unsigned char>(Channel(args, 0), Channel(args, 1), Channel(args, 2), 0));
    return std::string();
}

std::string CEditorLoadBrushFromFile::Execute(kest::CConsoleArgs* args)
{
    // A first argument that is not text gets the same error text as no argument.
    if (!IsText(args, 0)) return ExecuteNoArgs();
    myEditor->LoadBrushFromFile(args->GetString(0));
    return std::string();
}

std::string CEditorImportObjectCmd::Execute(kest::CConsoleArgs* args)
{
    myEditor->ImportObject(TextOrEmpty(args, 0));
    return std::string();
}

std::string CEditorExportObjectCmd::Execute(kest::CConsoleArgs* args)
{
    myEditor->ExportObject(TextOrEmpty(args, 0));
    return std::string();
}

std::string CEditorDeleteSelectionCmd::ExecuteNoArgs()
{
    myEditor->DropSelection();
    return std::string();
}

std::string CEditorSetMovingToolCmd::Execute(kest::CConsoleArgs* args)
{
    // Any number but 0 switches the tool on; text or a missing argument switches it off.
    myEditor->SetMovingTool(IsNumber(args, 0) && args->GetNumber(0) != 0);
    return std::string();
}

std::string CEditorSaveSnapshotToPng::ExecuteNoArgs()
{
    // The working folder may be read-only: the picture goes to the per-user folder.
    const std::string path = kest::GetUserDataPath(FILE_NAME);
    // Without a path no picture is written, and the answer is empty either way.
    if (!path.empty()) SaveLevelSnapshotPng(*myEditor->GetPhysicsTask(), path, 1024, 768);
    return std::string();
}

CEditorCommands::CEditorCommands(CLevelEditor& editor)
    : myChangeColor(editor), myLoadBrush(editor), myImport(editor), myExport(editor), myDeleteSelection(editor),
      mySetMovingTool(editor), mySnapshot(editor)
{
}

void CEditorCommands::Register(kest::CConsole& console)
{
    console.AddCommand("SetDrawingColor", &myChangeColor);
    console.AddCommand("LoadBrushFromFile", &myLoadBrush);
    console.AddCommand("ImportObject", &myImport);
    console.AddCommand("ExportObject", &myExport);
    console.AddCommand("DeleteSelection", &myDeleteSelection);
    console.AddCommand("SetMovingTool", &mySetMovingTool);
    console.AddCommand("SaveSnapshotToPng", &mySnapshot);
    // The console writes straight into these members; no code here runs when one changes, so their
    // reader has to poll them.
    console.RegisterVariable("drawingToBackground", &drawingToBackground);
    console.RegisterVariable("drawingStatic", &drawingStatic);
    console.RegisterVariable("draggingEverybody", &draggingEverybody);
    console.RegisterVariable("drawingRope", &drawingRope);
    console.RegisterVariable("movingObjects", &movingObjects);
    console.RegisterVariable("movingShiftDown", &movingShiftDown);
}

} // namespace quillo
