// An empty folder of src/ keeps its library in the layer chain until its first file arrives.
