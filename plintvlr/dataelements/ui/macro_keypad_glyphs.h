#pragma once
// The pictures on the macro keypads' keys: the panel keyboard's symbols
// (Enter, the arrows, the system function keys) and the plain strip at the
// foot of the graphic panels' keypad. Registered as bitmap resources the
// first time a keypad is registered; registering again is harmless.

inline constexpr int kGlyphEnter = 11318;
inline constexpr int kGlyphLeft = 11319;
inline constexpr int kGlyphRight = 11320;
inline constexpr int kGlyphUp = 11321;
inline constexpr int kGlyphDown = 11322;
inline constexpr int kGlyphStrip = 11323;
inline constexpr int kGlyphSpectacles = 11324;
inline constexpr int kGlyphPrinter = 11325;
inline constexpr int kGlyphKeyboardScreen = 11326;
inline constexpr int kGlyphBeacon = 11327;
inline constexpr int kGlyphCircledArrow = 11328;
inline constexpr int kGlyphTools = 11329;
inline constexpr int kGlyphBeaconTool = 11330;

void RegisterMacroKeypadGlyphs();
