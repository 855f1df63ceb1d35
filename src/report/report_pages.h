#pragma once

#include "report/report_content.h"

namespace report {

class Pager;
struct Made;

// The report's parts, each laid out from the pager's cursor.
void paintHead(Pager& pager, const Content& content, const Made& made);
void paintSummary(Pager& pager, const Content& content);
void paintJournal(Pager& pager, const JournalFacts& journal);
void paintPrograms(Pager& pager, const Content& content);
void paintAlarms(Pager& pager, const Content& content);
void paintUnconfirmed(Pager& pager, const Content& content);
void paintSignatures(Pager& pager);

} // namespace report
