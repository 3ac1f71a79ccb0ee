#pragma once

class PlatformChannel;

// App's own implementations of four platform services (file dialogs, Google sign-in, application
// directories and URL opening), made known before the entry runs. Each registration is guarded on
// its own: a failing one writes a diagnostic line and the others still run. The printing face is
// made known here too; its handlers are the host's.
void registerAppPlugins(PlatformChannel &channel);
