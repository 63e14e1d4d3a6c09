#pragma once
// The one rule between the names the programs carry and the names of the
// file system, used both ways by the file layer (files.h).
//
// The programs carry names in 8-bit characters, as their records store them
// and their windows show them: Latin-1. The file system names entries in
// UTF-8. A name the programs hand down is always Latin-1, whatever its bytes
// happen to look like, and always becomes UTF-8 on the way to the disk; an
// entry's UTF-8 name comes back as the Latin-1 name it was made from. So
// every name round-trips: a project named "\xC3\xA9" (two characters, "Ã©")
// is the folder "Ã©", and lists back as "\xC3\xA9" again, never as "é".
//
// Entries that no program made:
// - An entry whose name is not UTF-8 at all was named in Latin-1 bytes (by
//   hand, by a copy from another system, or by an older build). It is read
//   as those Latin-1 characters, so an existing project in such a folder
//   still lists and opens where it is; nothing renames it. When a UTF-8
//   entry has the same name (without regard to case), the UTF-8 entry is
//   the one listed and opened, and the Latin-1 one is left alone: never
//   opened, renamed or deleted in its place.
// - An entry whose UTF-8 name has a character beyond Latin-1 has no name the
//   programs could hand down: it is not listed and never opened.
//
// Folders of the system. The program folder and the profile folder come
// from the system in its own characters. AdoptSystemFolder gives such a
// folder in the programs' characters and, when the rule above cannot give
// the folder back (a character beyond Latin-1, which shows as '?', or a
// name in Latin-1 bytes), remembers it, so that a path beginning with the
// folder reaches it as the system named it.

#include <string>
#include <string_view>
#include <vector>

// A name or path as the programs write it, in the file system's characters:
// each byte from 0x80 up is a Latin-1 character and becomes its two UTF-8
// bytes; '/' and every other ASCII byte stay.
std::string SystemName(std::string_view programName);

// How the file system's name of an entry reads in the programs' characters.
struct TEntryName {
    enum Reading {
        Program,  // UTF-8 of Latin-1 characters: the name the programs made
        Legacy,   // not UTF-8: its bytes are the Latin-1 characters
        Foreign,  // UTF-8 with a character beyond Latin-1: no program name
    };
    Reading reading;
    std::string name;  // in the programs' characters; empty for Foreign
};
TEntryName ReadEntryName(std::string_view systemName);

// Whether two names in the programs' characters are one name for the file
// layer: equal without regard to letter case, the accented Latin-1 letters
// included.
bool SameProgramName(std::string_view a, std::string_view b);

// Of a folder's entries (their names as the system gives them), the one a
// name in the programs' characters opens: the entry made from it, else one
// equal to it without regard to case (a UTF-8 entry before an entry in
// Latin-1 bytes); nullptr when there is none.
const std::string* PickEntry(const std::vector<std::string>& entries, std::string_view programName);

// The names of a folder's entries in the programs' characters, one per name:
// a Latin-1-bytes entry whose name a UTF-8 entry also has is left out, and
// so is every foreign entry. In the entries' order.
std::vector<std::string> ProgramNamesOf(const std::vector<std::string>& entries);

// A path the system gave (its own characters) in the programs' characters:
// component by component as ReadEntryName reads them, a character beyond
// Latin-1 as '?'.
std::string ProgramPathOf(std::string_view systemPath);

// ProgramPathOf for a folder the programs build their paths on, which is
// remembered when the rule cannot give it back (see above).
std::string AdoptSystemFolder(std::string_view systemPath);

// The length of the longest adopted folder that begins a path in the
// programs' characters (a whole component), and that folder as the system
// names it; 0 when no adopted folder begins it.
std::size_t AdoptedPrefix(std::string_view programPath, std::string& systemFolder);

// A path as the programs write it ('/' separators) in the file system's
// characters: an adopted folder at its start as the system names it, the
// rest by SystemName.
std::string SystemPathOf(std::string_view programPath);
