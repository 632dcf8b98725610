#pragma once

namespace ConfinedXML {

/// A hold on the XML parser library. The library starts with the first hold that needs it and stops when the last
/// hold is dropped, so a process that parses nothing never pays for its start (some tens of millions of instructions,
/// most of them character tables). Holds may be taken and dropped on any thread.
class ParserHold {
public:
    enum class Start {
        now,        ///< Starts the library unless it runs already.
        onFirstUse, ///< Keeps the library running once a hold of the other kind has started it.
    };

    /// Throws `std::runtime_error` if the library is to start and its module cannot be opened (`parsers`).
    explicit ParserHold(Start start = Start::now);
    /// The copy keeps the library as long as it runs; it starts nothing.
    ParserHold(const ParserHold&);
    ParserHold& operator=(const ParserHold&) = delete;
    ~ParserHold();

    /// Whether the library runs; for the tests.
    static bool running();
};

} // namespace ConfinedXML
