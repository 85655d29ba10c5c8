/*
** JSON forms of the recycle bin's, app items' and device register's results (bin_types.hpp),
** with the keys the front end reads: camel case, enumerations in kebab case, absent optional
** values left out.
**
** Only results are written here. The requests travel the other way: the library plug-in
** decodes them from the command arguments (plugin/src/arguments.cpp), and nothing in the
** application writes them back as JSON.
*/
#pragma once

#include "kestrel/bin_types.hpp"
#include "kestrel/json_form.hpp"

namespace kestrel {

/* The plan tagged by `outcome`, with only the keys its outcome carries. */
Json to_json(const RestorePlan &);
Json to_json(const BinDeleteReport &);
Json to_json(const PurgeReport &);
Json to_json(const LegacyResult &);

/* The error object the front end receives: {"code", "message"}. */
Json to_json(const Error &);

} // namespace kestrel
