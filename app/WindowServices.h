// The services of the running program: objects of the layers above (the windows that documents
// open in, the voucher generator's links to the documents it made vouchers from) that logic above
// this layer looks up by their interface.
//
// The application keeps one table of them, handed to documents and templates with the rest of
// its context, so that logic reaches the windows of the program it runs in and a test without
// windows leaves the table empty (the logic then works headless). The interfaces belong to the
// folders that use them; this table names none of them.
#pragma once

#include <typeindex>
#include <unordered_map>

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

private:
    std::unordered_map<std::type_index, void *> m_services;
};
