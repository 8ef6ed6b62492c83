#pragma once

class ParameterRegistry;

// The editor's table of edit parameters. One row per registration, in the
// order of registration; see EditParameterTable.cpp.
struct EditParameterRow
{
    enum Kind {
        Bool,           // number != 0
        Int,            // number
        Double,         // number
        Text,           // text
        TranslatedText, // text, translated in the QObject context
        Code,           // the int whose four bytes read as text
        Map,            // an empty map of text to values
        StrokeList,     // the brush-stroke value; its type comes with its codec
        SpotFixList,    // the spot-heal list; likewise
    };

    const char *code;
    Kind kind;
    double number;
    const char *text;
    const char *name;
    int filterMode; // 0 or "FMAF"
    const char *category;
    bool persistent;
    bool presetName;
};

// Every row of the table.
const EditParameterRow *editParameterRows(int *count);

// Registers every row with the registry. Idempotent: registering again
// replaces the records with the same values.
void registerEditParameters(ParameterRegistry &registry);
void registerEditParameters();
