#pragma once
// Tag names by reference, from the open project's tag registries: what the
// page report, the recipe operations and the comms records print for a tag.

#include <cstdint>
#include <string>

// The name of an analog (top bits 00) or digital (10) tag by its reference;
// false with "no tag" for other kinds, unknown numbers or no project.
bool GetTagName(std::uint16_t tag, std::string& name);
std::string GetTagName(std::uint16_t tag);
