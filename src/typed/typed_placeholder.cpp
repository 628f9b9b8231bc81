// Placeholder until the typed parameter reader lands.
namespace wurlo::typed { int placeholder = 0; }
