// The services of the running program: objects of the layers above (the windows that documents
// open in, the voucher generator's links to the documents it made vouchers from) that logic above
// this layer looks up by their interface, and the hooks through which logic asks a window for
// something (a document's opening question, a module's list window, the wait shown while a file
// is busy), looked up by their own type.
//
// The application keeps one table of them, handed to documents and templates with the rest of
// its context, so that logic reaches the windows of the program it runs in and a test without
// windows leaves the table empty (the logic then works headless). The interfaces and hook types
// belong to the folders that use them; this table names none of them. Nothing here is static: a
// hook lives exactly as long as the table it was installed in.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// A hook of its own type: Owner (the class that asks, or any tag) tells apart hooks of one
// signature, so that two documents asking the same question keep two hooks.
template <class Owner, class Signature> struct WindowHook : std::function<Signature> {
    using std::function<Signature>::function;
};

class CWindowServices {
public:
    // Installs (or, with nullptr, removes) the service of interface T; not owned.
    template <class T> void Set(T *service) {
        if (service)
            m_services[std::type_index(typeid(T))] = service;
        else
            m_services.erase(std::type_index(typeid(T)));
    }
    // The service of interface T, none when the program has no windows of that kind.
    template <class T> T *Get() const {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T *>(it->second);
    }

    // Installs (or, with an empty one, removes) the hook of type Hook (a WindowHook); kept here.
    template <class Hook> void SetHook(Hook hook) {
        if (hook)
            m_hooks[std::type_index(typeid(Hook))] = std::make_shared<Hook>(std::move(hook));
        else
            m_hooks.erase(std::type_index(typeid(Hook)));
    }
    // The hook of type Hook, none when no window installed one.
    template <class Hook> const Hook *GetHook() const {
        const auto it = m_hooks.find(std::type_index(typeid(Hook)));
        return it == m_hooks.end() ? nullptr : static_cast<const Hook *>(it->second.get());
    }

private:
    std::unordered_map<std::type_index, void *> m_services;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_hooks;
};

// The hook of type Hook in services, which may be none; nullptr when either is missing.
template <class Hook> const Hook *FindWindowHook(const CWindowServices *services) {
    return services ? services->GetHook<Hook>() : nullptr;
}
