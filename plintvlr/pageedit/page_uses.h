#pragma once
// What the project's graphic pages and function-key sets refer to: every
// stored page read element by element, with the page open in the editor
// counted as it is now rather than as it was last saved.

#include "plintvlr/db/project_uses.h"

#include <functional>
#include <string>

class ECBElem;
class SizeRectArray;

// What ForEachPage hands over of one page: its elements, its embedded comms
// blocks as stored and the page it takes as its template (0 for none).
struct PageContents {
    const SizeRectArray& elements;
    const ECBElem& blocks;
    int templatePage = 0;
};

// Calls `visit` for every page: the edited one with its elements and
// template as they are now, the others as stored (a damaged page cannot be
// read and is passed over).
void ForEachPage(const std::function<void(int page, const PageContents& contents)>& visit);

// Hands every reference of the pages and key sets to the sink.
void CollectPageUses(const UseSink& sink);
// Makes CollectPageUses one of the project's use collectors.
void RegisterPageUseCollector();

// The question a delete of the page asks when operations go to it, naming
// them; "" when nothing does.
std::string PageInUseQuestion(int page);
