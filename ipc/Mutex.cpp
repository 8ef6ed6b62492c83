#include "Mutex.h"

#include <stdexcept>

Mutex::Mutex()
{
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        throw std::runtime_error("Cannot create Mutex");
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void Mutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}
