// The SPICE netlist: the diplexer's elements as the network has them, and
// the file around them, one function a record.
#include "spice.h"

#include "design/capacitor_grade.h"
#include "num/shortest.h"
#include "num/text_append.h"
#include "num/units.h"

namespace {

// The subcircuit's ports, as the bench below names them too, and the
// nodes inside: the centre junction, the bridge arm between its coil and
// capacitor, and each lossy coil's end before its loss.
const char PORT1[] = "P1";
const char PORT2[] = "P2";
const char GROUND[] = "GND";
const char JUNCTION[] = "J";
const char BRIDGE[] = "BR";
const char L1_LOSS[] = "L1R";
const char L2_LOSS[] = "L2R";

// The bench, apart from the subcircuit's own nodes, and its analysis as
// dot lines: Qucs-S includes the whole file in its own deck, where a
// bench on the same nodes would drive the user's circuit and a .control
// block's analysis and quit would take the place of the user's. The
// bench's nodes and names are its own, so in such a deck it is a circuit
// apart that changes nothing; the .control block sets only how ngspice
// prints.
const char BENCH[] =
    "* The bench: 2 V behind 50 ohms at port 1, 50 ohms at port 2, so\n"
    "* S21 = V(P2) and S11 = V(P1) - 1, each a node of its own.\n"
    "VBENCH BENCH_SOURCE 0 DC 0 AC 2\n"
    "RBENCH_SOURCE BENCH_SOURCE BENCH_P1 50\n"
    "XBENCH BENCH_P1 BENCH_P2 0 DIPLEXER\n"
    "RBENCH_LOAD BENCH_P2 0 50\n"
    "VBENCH_1V BENCH_1V 0 DC 0 AC 1\n"
    "EBENCH_S21 BENCH_S21 0 BENCH_P2 0 1\n"
    "EBENCH_S11 BENCH_S11 0 BENCH_P1 BENCH_1V 1\n"
    ".control\n"
    "set numdgt=15\n"
    "set width=100\n"
    "set nobreak\n"
    ".endc\n";
const char PRINT_LEVELS[] =
    ".print ac vdb(BENCH_S21) vdb(BENCH_S11)\n"
    ".end\n";

// hertz is ngspice's alone (Qucs-S runs ngspice); LTspice's nearest is a
// coil's constant series resistance, right at one frequency.
const char HERTZ_NOTE[] =
    "* The coils' loss takes ngspice's hertz, its AC analysis's frequency;\n"
    "* in LTspice give each coil Rser = 2 pi f L / Q for one f instead.\n";

struct Text {
    char *buffer;
    size_t capacity;
    size_t length;
};

void Append(Text *text, const char *part)
{
    text->length = AppendBounded(text->buffer, text->capacity, text->length, part);
}

void AppendNumber(Text *text, double value)
{
    char number[SHORTEST_TEXT_CAPACITY];
    FormatShortest(number, value);
    Append(text, number);
}

void WriteNumber(const TextSink *sink, double value)
{
    char number[SHORTEST_TEXT_CAPACITY];
    FormatShortest(number, value);
    WriteText(sink, number);
}

SpiceElement *AddElement(SpiceNetlist *netlist, SpiceKind kind, const char *name, const char *from, const char *to,
                         double value)
{
    SpiceElement *element = &netlist->elements[netlist->count++];
    element->kind = kind;
    element->name = name;
    element->nodes[0] = from;
    element->nodes[1] = to;
    element->value = value;
    element->quality = 0;
    element->coil = "";
    element->comment[0] = '\0';
    return element;
}

Text CommentOf(SpiceElement *element)
{
    Text text = {element->comment, SPICE_COMMENT_CAPACITY, 0};
    return text;
}

void DescribeResistor(SpiceElement *element, const char *port)
{
    Text text = CommentOf(element);
    Append(&text, element->name);
    Append(&text, ", port ");
    Append(&text, port);
    Append(&text, " to the centre junction: ");
    AppendNumber(&text, element->value);
    Append(&text, " ohms");
}

void DescribeCoil(SpiceElement *element, const char *arm, const PartsReport *report)
{
    Text text = CommentOf(element);
    Append(&text, element->name);
    Append(&text, ", the ");
    Append(&text, arm);
    Append(&text, " arm's coil");
    if (report == NULL || !report->has_as_built)
        return;
    const CoilChoice *coil = &report->coils[report->as_built.coil];
    Append(&text, ": ");
    AppendNumber(&text, coil->turns);
    Append(&text, " turns on a ");
    Append(&text, coil->core->name);
    Append(&text, " core (AL ");
    AppendNumber(&text, coil->core->al_microhenries);
    Append(&text, " uH/100t), ");
    AppendNumber(&text, coil->microhenries);
    Append(&text, " uH");
    if (coil->wire.awg != 0) {
        Append(&text, ", AWG ");
        AppendNumber(&text, coil->wire.awg);
        Append(&text, " wire");
    }
}

void DescribeLoss(SpiceElement *element, const SpiceElement *coil)
{
    Text text = CommentOf(element);
    Append(&text, element->name);
    Append(&text, ", ");
    Append(&text, coil->name);
    Append(&text, "'s loss at Q ");
    AppendNumber(&text, element->quality);
    Append(&text, ": w L / Q in series");
}

void DescribeCapacitor(SpiceElement *element, const char *arm, const PartsReport *report)
{
    Text text = CommentOf(element);
    Append(&text, element->name);
    Append(&text, ", the ");
    Append(&text, arm);
    Append(&text, " arm's capacitor");
    if (report == NULL || !report->has_as_built)
        return;
    const AsBuilt *built = &report->as_built;
    Append(&text, ": ");
    AppendNumber(&text, built->capacitor_picofarads);
    Append(&text, " pF");
    if (built->added_picofarads != 0) {
        Append(&text, " + ");
        AppendNumber(&text, built->added_picofarads);
        Append(&text, " pF in parallel, an E12 pair of ");
        AppendNumber(&text, built->picofarads);
        Append(&text, " pF");
    } else {
        Append(&text, ", E12");
    }
    Append(&text, ", ");
    Append(&text, CAPACITOR_DIELECTRIC);
}

// A coil from `from` to `to`, with its loss after it when it has one.
void AddCoil(SpiceNetlist *netlist, const char *name, const char *loss_name, const char *from, const char *loss_node,
             const char *to, double henries, double coil_q, const char *arm, const PartsReport *report)
{
    bool lossy = coil_q != LOSSLESS_COIL_Q;
    SpiceElement *coil = AddElement(netlist, SPICE_INDUCTOR, name, from, lossy ? loss_node : to, henries);
    DescribeCoil(coil, arm, report);
    if (!lossy)
        return;
    SpiceElement *loss = AddElement(netlist, SPICE_COIL_LOSS, loss_name, loss_node, to, henries);
    loss->quality = coil_q;
    loss->coil = name;
    DescribeLoss(loss, coil);
}

void WriteElement(const TextSink *sink, const SpiceElement *element)
{
    if (element->comment[0] != '\0') {
        WriteText(sink, "* ");
        WriteText(sink, element->comment);
        WriteText(sink, "\n");
    }
    WriteText(sink, element->name);
    for (const char *node : element->nodes) {
        WriteText(sink, " ");
        WriteText(sink, node);
    }
    WriteText(sink, " ");
    if (element->kind == SPICE_COIL_LOSS) {
        // The same order of operations as the network's w L / Q.
        WriteText(sink, "v=i(");
        WriteText(sink, element->coil);
        WriteText(sink, ")*2*pi*hertz*");
        WriteNumber(sink, element->value);
        WriteText(sink, "/");
        WriteNumber(sink, element->quality);
    } else {
        WriteNumber(sink, element->value);
    }
    WriteText(sink, "\n");
}

// SPICE reads a file's first line as its title, but a file included in
// another deck (as Qucs-S includes it) has none: a comment is both.
void WriteHeading(const TextSink *sink, const SpiceNetlist *netlist)
{
    WriteText(sink, "* ");
    WriteText(sink, netlist->title);
    WriteText(sink, "\n* Ports P1 and P2 at 50 ohms, GND the ground, J the centre junction.\n");
    WriteText(sink, "* ");
    WriteText(sink, netlist->loss);
    WriteText(sink, "\n");
    for (int i = 0; i < netlist->count; ++i) {
        if (netlist->elements[i].kind == SPICE_COIL_LOSS) {
            WriteText(sink, HERTZ_NOTE);
            break;
        }
    }
    WriteText(sink,
              "* ngspice -b FILE prints |S21| and |S11| in dB over the sweep; the\n"
              "* subcircuit DIPLEXER P1 P2 GND alone goes in LTspice by .lib FILE,\n"
              "* in Qucs-S as a SPICE library device.\n\n");
}

// The sweep as an .ac line: a logarithmic one has a whole number
// of points a decade, as the default sweep's 500 are.
void WriteAnalysis(const TextSink *sink, const Sweep *sweep)
{
    if (sweep->scale == SWEEP_LOGARITHMIC) {
        WriteText(sink, ".ac dec ");
        WriteNumber(sink, (sweep->points - 1) / (2 * sweep->decades));
    } else {
        WriteText(sink, ".ac lin ");
        WriteNumber(sink, sweep->points);
    }
    WriteText(sink, " ");
    WriteNumber(sink, sweep->start_hz);
    WriteText(sink, " ");
    WriteNumber(sink, sweep->stop_hz);
    WriteText(sink, "\n");
}

}  // namespace

void MakeDiplexerNetlist(const DiplexerCircuit *circuit, const PartsReport *report, SpiceNetlist *netlist)
{
    Text title = {netlist->title, SPICE_TITLE_CAPACITY, 0};
    Append(&title, "Bridged-T diplexer");
    if (report != NULL) {
        Append(&title, " for ");
        AppendNumber(&title, report->frequency_mhz);
        Append(&title, " MHz");
        if (report->has_as_built)
            Append(&title, ", as built");
    }
    Text loss = {netlist->loss, SPICE_COMMENT_CAPACITY, 0};
    if (circuit->coil_q == LOSSLESS_COIL_Q) {
        Append(&loss, "Lossless coils.");
    } else {
        Append(&loss, "Coils of Q ");
        AppendNumber(&loss, circuit->coil_q);
        Append(&loss, ": a resistance of w L / Q in series with each.");
    }
    netlist->count = 0;
    SpiceElement *r1 = AddElement(netlist, SPICE_RESISTOR, "R1", PORT1, JUNCTION, circuit->r1_ohms);
    DescribeResistor(r1, "1");
    SpiceElement *r2 = AddElement(netlist, SPICE_RESISTOR, "R2", PORT2, JUNCTION, circuit->r2_ohms);
    DescribeResistor(r2, "2");
    AddCoil(netlist, "L1", "BL1", PORT1, L1_LOSS, BRIDGE, circuit->l1_henries, circuit->coil_q, "bridge",
            report);
    SpiceElement *c1 = AddElement(netlist, SPICE_CAPACITOR, "C1", BRIDGE, PORT2, circuit->c1_farads);
    DescribeCapacitor(c1, "bridge", report);
    AddCoil(netlist, "L2", "BL2", JUNCTION, L2_LOSS, GROUND, circuit->l2_henries, circuit->coil_q, "shunt",
            report);
    SpiceElement *c2 = AddElement(netlist, SPICE_CAPACITOR, "C2", JUNCTION, GROUND, circuit->c2_farads);
    DescribeCapacitor(c2, "shunt", report);
}

void WriteSpiceSubcircuit(const TextSink *sink, const SpiceNetlist *netlist)
{
    WriteText(sink, ".subckt DIPLEXER ");
    WriteText(sink, PORT1);
    WriteText(sink, " ");
    WriteText(sink, PORT2);
    WriteText(sink, " ");
    WriteText(sink, GROUND);
    WriteText(sink, "\n");
    for (int i = 0; i < netlist->count; ++i)
        WriteElement(sink, &netlist->elements[i]);
    WriteText(sink, ".ends DIPLEXER\n");
}

void WriteSpiceNetlist(const TextSink *sink, const SpiceNetlist *netlist, const Sweep *sweep)
{
    WriteHeading(sink, netlist);
    WriteSpiceSubcircuit(sink, netlist);
    WriteText(sink, "\n");
    WriteText(sink, BENCH);
    WriteAnalysis(sink, sweep);
    WriteText(sink, PRINT_LEVELS);
}
