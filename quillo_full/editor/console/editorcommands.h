// The editor's private console: seven commands on the editor facade and six
// bool variables that the editor task reads back after every command line.
// The commands are members here and only pointed to by the console; the
// console must not outlive this object. Names of object files and the
// snapshot picture are relative names under the per-user folder.
// Main thread only.
#ifndef QUILLO_EDITOR_CONSOLE_EDITORCOMMANDS_H
#define QUILLO_EDITOR_CONSOLE_EDITORCOMMANDS_H

#include "kest/utils/console/consolecommand.h"

#include <string>

namespace kest {
class CConsole;
}

namespace quillo {

class CLevelEditor;

// A command acting on the editor facade.
class CEditorCommand : public kest::CConsoleCommand
{
public:
    explicit CEditorCommand(CLevelEditor& editor) : myEditor(&editor) {}

protected:
    CLevelEditor* myEditor;
};

class CEditorChangeColorCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(kest::CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override { return "Error: parameters required (r, g, b)"; }
};

class CEditorLoadBrushFromFile : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(kest::CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override { return "Error: LoadBrushFromFile( file ) - at least one parameter required."; }
};

class CEditorImportObjectCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(kest::CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override { return "Error: ImportObject() - parameters required ( file )"; }
};

class CEditorExportObjectCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(kest::CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override { return "Error: ExportObject() - parameters required ( file )"; }
};

// Releases the selection; no object is deleted.
class CEditorDeleteSelectionCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string ExecuteNoArgs() override;
};

class CEditorSetMovingToolCmd : public CEditorCommand
{
public:
    using CEditorCommand::CEditorCommand;
    std::string Execute(kest::CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override { return "Error: SetMovingTool() - parameters required ( bool )"; }
};

// The level as a 1024 x 768 picture; arguments are ignored.
class CEditorSaveSnapshotToPng : public CEditorCommand
{
public:
    static constexpr const char* FILE_NAME = "temp/temp_shot.png";
    using CEditorCommand::CEditorCommand;
    std::string ExecuteNoArgs() override;
};

class CEditorCommands
{
public:
    explicit CEditorCommands(CLevelEditor& editor);
    CEditorCommands(const CEditorCommands&) = delete;
    CEditorCommands& operator=(const CEditorCommands&) = delete;

    // The commands, then the variables.
    void Register(kest::CConsole& console);

    bool drawingToBackground = false;
    bool drawingStatic = false;
    bool draggingEverybody = false;
    bool drawingRope = false;
    bool movingObjects = false;
    bool movingShiftDown = false;

private:
    CEditorChangeColorCmd myChangeColor;
    CEditorLoadBrushFromFile myLoadBrush;
    CEditorImportObjectCmd myImport;
    CEditorExportObjectCmd myExport;
    CEditorDeleteSelectionCmd myDeleteSelection;
    CEditorSetMovingToolCmd mySetMovingTool;
    CEditorSaveSnapshotToPng mySnapshot;
};

} // namespace quillo

#endif
