// The familiar display calls on the current runtime's stage. Every factory inserts the new
// object into parent, or into the stage when parent is null (nowhere when no runtime is
// current), and places it at (x, y) where it takes a position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display_group.h"
#include "engine/display_image.h"
#include "engine/display_object.h"
#include "engine/display_shapes.h"
#include "engine/display_snapshot.h"
#include "engine/display_text.h"
#include "engine/files.h"
#include "engine/stage.h"

namespace engine::display {

// The current runtime's stage (aborts without a current runtime).
Stage& getCurrentStage();
double contentWidth();
double contentHeight();
double contentCenterX();
double contentCenterY();

GroupPtr newGroup(const GroupPtr& parent = nullptr);
ContainerPtr newContainer(const GroupPtr& parent, double width, double height);
RectPtr newRect(const GroupPtr& parent, double x, double y, double width, double height);
RectPtr newRoundedRect(const GroupPtr& parent, double x, double y, double width, double height,
                       double cornerRadius);
CirclePtr newCircle(const GroupPtr& parent, double x, double y, double radius);
// The line starts at (x1, y1): its position; the points are kept relative to it.
LinePtr newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2);

// path is a full path (use Files::path_for for a name in a folder).
ImagePtr newImage(const GroupPtr& parent, const std::string& path, double x = 0, double y = 0);
ImagePtr newImage(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet, int frame, double x = 0,
                  double y = 0);
ImagePtr newImageRect(const GroupPtr& parent, const std::string& path, double width, double height);
ImagePtr newImageRect(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet, int frame,
                      double width, double height);
SpritePtr newSprite(const GroupPtr& parent, const std::shared_ptr<ImageSheet>& sheet,
                    std::vector<SpriteSequence> sequences);

TextPtr newText(const GroupPtr& parent, const TextOptions& options, double x = 0, double y = 0);
TextPtr newEmbossedText(const GroupPtr& parent, TextOptions options, double x = 0, double y = 0);

SnapshotPtr newSnapshot(const GroupPtr& parent, double width, double height);

// An image of obj as it looks now, standing where obj stands (centred on its content
// bounds), in the stage. Its size is exact without a renderer; its pixels need one.
ImagePtr capture(const DisplayObjectPtr& obj);
// Saves the pixels of obj as a PNG named name in folder. False without a renderer, for a
// name that leaves the folder, or when the write fails.
bool save(const DisplayObjectPtr& obj, const std::string& name, Folder folder = Folder::Documents);

}  // namespace engine::display
