#pragma once
// Binding units whose registrations wait for the first use of either registry: most runs of the
// module call no web service, and the registrations of every binding were most of its load. The
// units run in the order they were queued, before that first use returns the registry.
namespace soap {

void RegisterOnFirstUse(void (*unit)());

namespace detail {
// Runs the queued units; a unit's own use of the registries while it runs returns at once.
void RunDeferredRegistrations();
}  // namespace detail

}  // namespace soap
