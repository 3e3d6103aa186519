// Fragments a frame for the benchmarks, counted by two queries of the current GL context between
// Begin and End: the fragment shader invocations of a pipeline-statistics query
// (GL_ARB_pipeline_statistics_query) and the samples that passed the depth test (an occlusion
// query). llvmpipe counts its invocations as 16 for every 4x4 block a triangle touches, before
// the depth test: the fill the processor pays for, thin triangles' partly covered blocks included.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gfx/gl_api.h"

struct FragmentCount {
  uint64_t invocations = 0;  // fragment shader invocations
  uint64_t passed = 0;       // samples past the depth test
};

class FragmentCounter {
 public:
  FragmentCounter() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_pipeline_statistics_query")) return;
    glGenQueries(2, queries_);
  }
  ~FragmentCounter() {
    if (Available()) glDeleteQueries(2, queries_);
  }
  FragmentCounter(const FragmentCounter&) = delete;
  FragmentCounter& operator=(const FragmentCounter&) = delete;

  // False when the context has no pipeline-statistics queries.
  bool Available() const { return queries_[0] != 0; }
  void Begin() {
    if (!Available()) return;
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries_[0]);
    glBeginQuery(GL_SAMPLES_PASSED, queries_[1]);
  }
  // The fragments since Begin; waits for the drawing to finish.
  FragmentCount End() {
    FragmentCount count;
    if (!Available()) return count;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 value = 0;
    glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &value);
    count.invocations = value;
    glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &value);
    count.passed = value;
    return count;
  }

 private:
  GLuint queries_[2] = {};
};
