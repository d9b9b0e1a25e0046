#pragma once

// The VST 2 bank and program chunk layouts (the .fxb and .fxp file formats), as far as JUCE's VST 3
// wrapper uses them to save a state that the VST 2 edition of a plug-in can also read, and to read such
// states. JUCE includes this file inside its own namespace, so it includes nothing.
//
// Every field is a big-endian 32-bit value on disk, whatever the machine; the wrapper swaps them.
// All members are 4-byte aligned, so the layout has no padding: a bank's opaque chunk starts at byte 160.

typedef int VstInt32;

// One program: magic "CcnK", then "FxCk" (a parameter list) or "FPCh" (an opaque chunk).
struct fxProgram
{
    VstInt32 chunkMagic; // "CcnK"
    VstInt32 byteSize;   // size of the rest of the chunk, without chunkMagic and byteSize
    VstInt32 fxMagic;    // "FxCk" or "FPCh"
    VstInt32 version;    // format version, 1
    VstInt32 fxID;       // the plug-in's unique id
    VstInt32 fxVersion;  // the plug-in's version
    VstInt32 numParams;
    char prgName[28];    // NUL-terminated

    union
    {
        float params[1]; // numParams values ("FxCk"); the array runs on
        struct
        {
            VstInt32 size;
            char chunk[1]; // size bytes ("FPCh"); the array runs on
        } data;
    } content;
};

// A bank: magic "CcnK", then "FxBk" (a program list) or "FBCh" (an opaque chunk).
struct fxBank
{
    VstInt32 chunkMagic;     // "CcnK"
    VstInt32 byteSize;       // size of the rest of the chunk, without chunkMagic and byteSize
    VstInt32 fxMagic;        // "FxBk" or "FBCh"
    VstInt32 version;        // format version: 1, or 2 with currentProgram
    VstInt32 fxID;           // the plug-in's unique id
    VstInt32 fxVersion;      // the plug-in's version
    VstInt32 numPrograms;
    VstInt32 currentProgram; // version 2 only
    char future[124];        // zero

    union
    {
        fxProgram programs[1]; // numPrograms programs ("FxBk"); the array runs on
        struct
        {
            VstInt32 size;
            char chunk[1]; // size bytes ("FBCh"); the array runs on
        } data;
    } content;
};
