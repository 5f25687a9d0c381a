/*
 * Holds shared script data for the parser tests: a table of malformed scripts, each paired with
 * the line and message its failure must report, and one valid script that uses every section. The
 * failure text is only the bare message; callers combine it with a file name and the line through
 * Failure. The gameOnly flag marks cases that depend on a missing file. Every case assumes the
 * textures and sample named below are available, so only the problem each case targets can fail.
 */
#pragma once

// Malformed scripts with the line and the message each must fail with, and a
// valid script that uses every section; both builds run them.

#include <string>
#include <vector>

namespace ScriptTest {

// One malformed script and the failure it must produce.
struct ErrorCase {
    // The whole script text. Several cases split tokens across lines so the reported line pins
    // down which token was rejected.
    const char* script;
    // 1-based line of the failure, counting newlines from the start of the script. For example,
    // "\n\nrocket 1 …" reports 3, and "objectgfx(5,\n 6, …" reports 3 for the bad filename on the
    // second line.
    int line;
    // The bare message only; the file name and line are added when the expected text is formed.
    const char* message;
    bool gameOnly = false; // the dedicated server accepts it
};

// Every case runs with the textures "body.png" (64 x 32) and "tiles.png"
// (64 x 128) and the sample "s.ogg" available.
inline std::vector<ErrorCase> ErrorCases()
{
    // Cases are grouped by section. End-of-script failures report the line of the last token read,
    // not where the text ends: "bounding(1, 2,\n" reports 2, and so does an unclosed block
    // comment. Tile ids stop at 262142, whether given on the block or on floorgfx. A sub-resource
    // id equal to its block's id, or shared between a graphics and a sound in one block, is a
    // duplicate. parameter fails at nine values, and a repeated objectsfx name may not carry
    // values.
    return {
        // Blocks.
        {"\"weapon\" 1 \"x\" ()", 1, "Class name must be string. Invalid token: 'weapon'"},
        {"\n\nrocket 1 \"x\" ()", 3, "Unknown block class: 'rocket'"},
        {"weapon 1\n  2 ()", 2, "Block name is missing"},
        {"weapon 12 \"A\" ()\nweapon 12\n \"B\" ()", 3, "Object with id 12 allready exist"},
        {"weapon\n x ()", 2, "Block id is not number"},
        {"weapon \"a\"\n [ ]", 2, "'(' expected"},
        {"weapon \"a\" (\n sparkle()\n)", 2, "Unknown object stuff: 'sparkle'"},
        {"weapon \"a\" (\n objectgfx x", 2, "'(' expected. 'x' parsed."},
        // objectgfx and the value reader.
        {"weapon \"a\" (\n objectgfx(x, \"f.png\", \"n\", main))", 2, "object id must be number"},
        {"weapon \"a\" (\n objectgfx(5,\n 6, \"n\", main))", 3, "filename must be string"},
        {"weapon \"a\" (\n objectgfx(\"f.png\" \"n\", main))", 2, "',' expected. 'n' parsed."},
        {"weapon \"a\" (\n objectgfx(\"f.png\", n, main))", 2, "name must be string"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", \"main\"))", 2, "invalid token for type"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main x))", 2, "')' expected"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main,\n state(1)))", 3, "unknown parameter"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main, row(1) x))", 2, "'(' expected"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main, pivot(x, 1)))", 2, "pivot x value must be number"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main, co(1,\n \"y\")))", 3, "pivot y value must be number"},
        {"weapon \"a\" (\n objectgfx(\"f.png\", \"n\", main, row(1.5)))", 2, "row value must be integer"},
        {"weapon \"a\" (\n parameter(p, col(x)))", 2, "col value must be integer"},
        {"weapon \"a\" (\n parameter(p, state(\"1\")))", 2, "state value must be integer"},
        {"weapon \"a\" (\n parameter(p, color(x, 2, 3)))", 2, "red value must be integer"},
        {"weapon \"a\" (\n parameter(p, color(1, 2.0, 3)))", 2, "green value must be integer"},
        {"weapon \"a\" (\n parameter(p, color(1, 2,\n z)))", 3, "blue value must be integer"},
        {"weapon \"a\" (\n parameter(p, direction(x)))", 2, "direction value must be integer or float"},
        {"weapon \"a\" (\n parameter(p, delay(x)))", 2, "delay value must be number"},
        {"weapon \"a\" (\n parameter(p, volume(1.5)))", 2, "volume value must be integer"},
        {"weapon \"a\" (\n parameter(p, disabled(\"x\")))", 2, "disabled value must be number"},
        {"weapon \"a\" (\n parameter(p,\n ;))", 3, "Value syntax error. ';' parsed."},
        // linkgfx.
        {"weapon \"a\" (\n linkgfx(x, \"b\"))", 2, "name must be string"},
        {"weapon \"a\" (\n linkgfx(\"a\", b))", 2, "unknown destination name. Must be a type name"},
        {"weapon \"a\" (\n objectgfx(\"body.png\", \"b\", main)\n linkgfx(\"a\", \"b\"))", 3,
         "Object resource was not found"},
        {"weapon \"a\" (\n objectgfx(\"body.png\", \"b\", main) objectsfx(\"s.ogg\", \"s\")\n linkgfx(\"s\", \"b\"))",
         3, "Resource is not a graphics resource"},
        // wreckedgfx.
        {"weapon \"a\" (\n wreckedgfx(x))", 2, "filename must be string"},
        {"weapon \"a\" (\n wreckedgfx(\"w.png\" x))", 2, ", or ) expected"},
        {"weapon \"a\" (\n wreckedgfx(\"w.png\";))", 2, ", expected"},
        {"weapon \"a\" (\n wreckedgfx(\"w.png\", x))", 2, "destination/name must be string"},
        {"weapon \"a\" (\n wreckedgfx(\"w.png\", \"n\" \"m\"))", 2, ", or ) expected"},
        {"weapon \"a\" (\n wreckedgfx(\"w.png\", \"n\", col(1)))", 2, "unknown parameter"},
        // parameter.
        {"weapon \"a\" (\n parameter(\"p\", 1))", 2, "parameter name must be string without quotation marks"},
        {"weapon \"a\" (\n parameter(p, 1 2))", 2, "',' expected"},
        {"weapon \"a\" (\n parameter(p, 1, 2, 3, 4, 5, 6, 7,\n 8, 9))", 3, "too many values for parameter"},
        // objectsfx.
        {"weapon \"a\" (\n objectsfx(x, \"s.ogg\", \"s\"))", 2, "id must be number"},
        {"weapon \"a\" (\n objectsfx(3, 4, \"s\"))", 2, "filename must be string"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", s))", 2, "name must be string"},
        {"weapon \"a\" (\n objectgfx(\"body.png\", \"b\", main)\n objectsfx(\"s.ogg\", \"b\"))", 3,
         "Object is not a sound"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\", volume(256)))", 2, "volume must be between 0 and 255"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\")\n objectsfx(\"s.ogg\", \"s\", volume(1)))", 3,
         "Parameter definition is allowed only for the first objectsfx"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\" x))", 2, "'(' expected"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\", pivot(1, 1)))", 2, "unknown parameter"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\", volume(1) volume(2)))", 2, "'(' expected"},
        // linksfx.
        {"weapon \"a\" (\n linksfx(x, shot))", 2, "name must be string"},
        {"weapon \"a\" (\n linksfx(\"s\", shot))", 2, "Sound resource was not found"},
        {"weapon \"a\" (\n objectgfx(\"body.png\", \"b\", main)\n linksfx(\"b\", shot))", 3,
         "Resource is not a sound resource"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\")\n linksfx(\"s\", fire))", 3, "Unknown sound destination"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\") linksfx(\"s\", shot x))", 2, "'(' expected"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\") linksfx(\"s\", shot, x))", 2, "unknown destination object name"},
        {"weapon \"a\" (\n objectsfx(\"s.ogg\", \"s\") linksfx(\"s\", shot, \"o\" x))", 2, "')' expected. 'x' parsed."},
        // floorgfx and wallgfx.
        {"floor \"f\" (\n floorgfx(x, \"tiles.png\", \"n\", main, row(0)))", 2, "object id must be number"},
        {"floor \"f\" (\n floorgfx(1, 2, \"n\", main, row(0)))", 2, "filename must be string"},
        {"floor \"f\" (\n floorgfx(\"tiles.png\", n, main, row(0)))", 2, "name must be string"},
        {"floor \"f\" (\n floorgfx(\"tiles.png\", \"n\", \"main\", row(0)))", 2, "invalid token for type"},
        {"floor \"f\" (\n floorgfx(\"tiles.png\", \"n\", side, row(0)))", 2, "type must be 'main' or 'bump'"},
        {"floor \"f\" (\n floorgfx(\"tiles.png\", \"n\", main,\n col(0)))", 3, "row is missing from floorgfx"},
        {"wall \"f\" (\n wallgfx(\"tiles.png\", \"n\", bump, 0))", 2, "row is missing from floorgfx"},
        {"wall \"f\" (\n wallgfx(\"none.png\", \"n\", main, row(0)\n ))", 3, "File \"none.png\" not found", true},
        // shadowgfx.
        {"tree \"t\" (\n shadowgfx(x))", 2, "shadow id must be number"},
        {"tree \"t\" (\n shadowgfx(1, 2))", 2, "filename must be string"},
        {"tree \"t\" (\n shadowgfx(\"s.png\", , x))", 2, "',' expected"},
        // bounding.
        {"tree \"t\" (\n bounding(x, 1))", 2, "coordinate x value must be number"},
        {"tree \"t\" (\n bounding(1,\n \"y\"))", 3, "coordinate y value must be number"},
        {"tree \"t\" (\n bounding(1, 2 3))", 2, ") or , expected"},
        // breakable.
        {"tree \"t\" (\n breakable(x, \"s\", 1, wood, <(1, 2)>))", 2, "destination must be string"},
        {"tree \"t\" (\n breakable(\"d\", s, 1, wood, <(1, 2)>))", 2, "sub destination must be string"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", x, wood, <(1, 2)>))", 2, "health must be number"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, \"wood\", <(1, 2)>))", 2, "type must be name"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, glass, <(1, 2)>))", 2, "type must be wood, metal or class"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, (1, 2)))", 2, "'<' expected. '(' parsed."},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, <(x, 2)>))", 2, "coordinate x value must be number"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, <(1, y)>))", 2, "coordinate y value must be number"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, <(1, 2) (3, 4)>))", 2, ", or > expected"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, <(1, 2)>\n x)", 3, "')' expected. 'x' parsed."},
        // Ids that cannot be kept.
        {"weapon\n 99999999999 \"a\" ()", 2, "Id is out of range: '99999999999'"},
        {"floor 262143\n \"f\" ()", 2, "Tile id must be between 0 and 262142"},
        {"wall 300000 \"f\" ()", 1, "Tile id must be between 0 and 262142"},
        {"floor \"f\" (\n floorgfx(262143, \"tiles.png\", \"n\", main, row(0)))", 2,
         "Tile id must be between 0 and 262142"},
        {"weapon 12 \"a\" (\n objectgfx(12, \"body.png\", \"n\", main))", 2, "Object with id 12 allready exist"},
        {"weapon 12 \"a\" (\n objectsfx(12, \"s.ogg\", \"n\"))", 2, "Object with id 12 allready exist"},
        {"weapon 12 \"a\" (\n shadowgfx(12, \"body.png\"))", 2, "Object with id 12 allready exist"},
        {"floor 7 \"a\" (\n floorgfx(7, \"tiles.png\", \"n\", main, row(0)))", 2, "Object with id 7 allready exist"},
        {"weapon \"a\" (\n objectgfx(5, \"body.png\", \"n\", main)\n objectsfx(5, \"s.ogg\", \"s\"))", 3,
         "Object with id 5 allready exist"},
        // Scripts that end inside a block.
        {"weapon 1 \"a\" ()\n\nweapon", 3, "Unexpected end of script"},
        {"weapon 1", 1, "Unexpected end of script"},
        {"weapon \"a\" (\n objectgfx(\"body.png\",", 2, "Unexpected end of script"},
        {"tree \"t\" (\n bounding(1, 2,\n", 2, "Unexpected end of script"},
        {"tree \"t\" (\n breakable(\"d\", \"s\", 1, wood, <(1, 2)\n /* unclosed ) )", 2, "Unexpected end of script"},
    };
}

// A valid script with every section, used for the truncation and the
// dedicated-server checks.
inline const char* FullScript()
{
    // Uses every block and section once. Weapon 100 takes ids 101 to 107, with two objectsfx lines
    // sharing the name "shot". Its parameter lines cover every value kind, and "eight" has exactly
    // the eight values allowed. shadowgfx leaves its last two arguments empty. Floor 300 has two
    // floorgfx lines, so it is registered twice, and wall 310 has one. The leading // line checks
    // that comments are skipped.
    return "// weapons\n"
           "ammodef 200 \"Rounds\" (\n"
           "  parameter(a_maxammo, 90)\n"
           ")\n"
           "weapon 100 \"Rifle\" (\n"
           "  objectgfx(101, \"body.png\", \"body\", main, pivot(4, 5.5))\n"
           "  objectgfx(102, \"slot.png\", \"slot\", slot)\n"
           "  objectgfx(103, \"char.png\", \"character\", character, co(1, 2), row(3))\n"
           "  objectgfx(104, \"bullet.png\", \"projectile\", projectile)\n"
           "  linkgfx(\"slot\", \"body\")\n"
           "  wreckedgfx(\"wreck.png\", \"wrecked\", pivot(1, 2))\n"
           "  shadowgfx(105, \"shadow.png\", , )\n"
           "  objectsfx(106, \"shot1.ogg\", \"shot\", volume(200))\n"
           "  objectsfx(\"shot2.ogg\", \"shot\")\n"
           "  objectsfx(107, \"reload.ogg\", \"reload\")\n"
           "  linksfx(\"shot\", shot)\n"
           "  linksfx(\"reload\", reload, \"Rifle\")\n"
           "  parameter(w_clip, 30)\n"
           "  parameter(w_mix, 2.5, \"text\", bare, co(1, 2), pivot(3, 4))\n"
           "  parameter(kinds, row(5), col(6), state(7), color(1, 2, 3), direction(90))\n"
           "  parameter(more, delay(0.25), volume(9), loop, disabled(1))\n"
           "  parameter(eight, 1, 2, 3, 4, 5, 6, 7, 8)\n"
           "  bounding(0, 0, 10, 0, 10.5, 5)\n"
           "  breakable(\"wreck\", \"sub\", 100.9, metal, <(1, 2), (3.5, 4)>)\n"
           ")\n"
           "floor 300 \"Grass\" (\n"
           "  floorgfx(301, \"tiles.png\", \"grass\", main, row(2))\n"
           "  floorgfx(302, \"tiles.png\", \"grass_bump\", bump, row(3))\n"
           ")\n"
           "wall 310 \"Brick\" ( wallgfx(311, \"tiles.png\", \"brick\", main, row(1)) )\n";
}

} // namespace ScriptTest
