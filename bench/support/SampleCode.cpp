/*
 * Builds benchmark text by repeating fixed UnrealScript fragments, with nothing random, so equal
 * arguments give equal text.
 */
#include "support/SampleCode.h"

std::string SampleCode(int Lines) {
    static const char* const lines[] = {
        "class MonsterSpawner extends Actor placeable config(Game); // spawns the next wave",
        "var() config int MaxMonsters, WaveSize;  var float NextSpawnTime;",
        "/** The actors spawned so far; cleared when the wave ends. */",
        "function PostBeginPlay() { Super.PostBeginPlay(); SetTimer(1.0, true); }",
        "\tlocal int i; for (i = 0; i < WaveSize; i++) { if (Spawned[i] == None) continue; }",
        "    Log(\"Spawned\" @ Spawned.Length @ \"monsters at\" @ Level.TimeSeconds, 'Spawner');",
        "",
        "defaultproperties { MaxMonsters=64 WaveSize=8 bHidden=True RemoteRole=ROLE_None "
        "DrawType=DT_Sprite Texture=Texture'Engine.S_Actor' }",
    };
    std::string text;
    // The 8 must match the number of entries in lines, whose last two literals join into one;
    // Lines = 10 gives all eight, then the first two again.
    for (int i = 0; i < Lines; ++i)
        text += std::string(lines[i % 8]) + "\r\n";
    return text;
}

std::string LongCodeLine(size_t Bytes) {
    static const std::string piece = "if (Spawned[i] != None) { Spawned[i].Health += 10; } "
                                     "S = \"a /* b */ c\" $ Name'Wave'; /* next */ i++; ";
    std::string line;
    // Leaves room for the overshoot: the loop adds whole pieces, so no string or comment is cut,
    // and ends less than one piece past Bytes.
    line.reserve(Bytes + piece.size());
    while (line.size() < Bytes)
        line += piece;
    return line;
}
