#pragma once
// The numbers of the project's tables: one keyed record file each in the
// project's folder (adatabase.h).

// Project tables.
enum : int {
    kTableAnalogTags = 1,
    kTableDigitalTags = 2,
    kTableCommsBlocks = 3,
    kTablePages = 4,
    kTableMessages = 5,
    kTableSystem = 8,
    kTableOverviewGroups = 10,
    kTableRecipes = 11,
    kTableBitmaps = 15,
};
