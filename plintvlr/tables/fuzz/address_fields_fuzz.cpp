// Reads a protocol information file that the engineer may have edited and
// stored address bytes: the first two bytes choose the protocols of channels
// A and B (255: none), the text up to the first NUL is the protocol file, the
// rest the address. The model is built for two channels and two columns,
// loaded from the bytes through each channel, every cell read and written
// back through the cell exchange, and the address built again. Nothing may
// be written past the model, and an address the model built loads back to
// the values and texts it was built from, and builds the same bytes again.
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/tables/address_fields.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

int ProtocolOf(std::uint8_t byte)
{
    return byte == 255 ? -1 : byte % 200;
}

// Every cell of a column read and given back as the grid does; a text is
// copied first, since storing it may replace the text it points into.
void RoundTripCells(TAddressFields& model, int column)
{
    for (int k = 0; k < model.FieldCount(); ++k) {
        const TAddressCell cell = model.Cell(column, k);
        if (cell.IsText()) {
            const std::string text = cell.GetText();
            model.SetCell(column, k, TAddressCell::Text(text.c_str()));
        } else if (cell.IsNumber()) {
            model.SetCell(column, k, cell);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::vector<int> protocols = {ProtocolOf(data[0]), ProtocolOf(data[1])};
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t nul = rest.find('\0');
    const std::string_view file = rest.substr(0, nul);
    std::span<const std::uint8_t> address;
    if (nul != std::string_view::npos)
        address = std::span<const std::uint8_t>(data + 2 + nul + 1, size - 2 - nul - 1);

    ProtLib library;
    library.ReadText(file);
    TAddressFields model(&library, protocols, 2);
    for (int channel = 0; channel < 2; ++channel) {
        model.Load(channel, channel, address);
        RoundTripCells(model, channel);
        std::vector<std::uint8_t> built;
        if (!model.Build(channel, channel, built))
            continue;
        Check(built.size() <= kMaxPlcAddressBytes);
        TAddressFields again(&library, protocols, 1);
        again.Load(0, channel, built);
        for (int k = model.FirstField(channel); k < model.FirstField(channel) + model.FieldCount(channel); ++k)
            Check(again.Value(0, k) == model.Value(channel, k) && again.Text(0, k) == model.Text(channel, k));
        std::vector<std::uint8_t> rebuilt;
        Check(again.Build(0, channel, rebuilt) && rebuilt == built);
    }
    return 0;
}
