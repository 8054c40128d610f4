"""State plane coordinates of NAD 83 on numpy arrays: the KORVAN conversion core."""

from typing import Any, NamedTuple, Optional, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

ArrayLike = npt.ArrayLike
Zone = Union[str, int, Sequence[Union[str, int]], npt.NDArray[np.integer[Any]]]

class Grid(NamedTuple):
    north: Any
    east: Any
    convergence: Any
    scale: Any

class GridWithHeight(NamedTuple):
    north: Any
    east: Any
    convergence: Any
    scale: Any
    elevation_factor: Any
    combined_factor: Any

class Position(NamedTuple):
    lat: Any
    lon: Any
    convergence: Any
    scale: Any

class PositionWithHeight(NamedTuple):
    lat: Any
    lon: Any
    convergence: Any
    scale: Any
    elevation_factor: Any
    combined_factor: Any

@overload
def forward(lat: ArrayLike, lon: ArrayLike, zone: Zone, *, units: Optional[str] = ...,
            height: None = ..., errors: str = ..., threads: Optional[int] = ...) -> Grid: ...
@overload
def forward(lat: ArrayLike, lon: ArrayLike, zone: Zone, *, units: Optional[str] = ...,
            height: ArrayLike, errors: str = ..., threads: Optional[int] = ...) -> GridWithHeight: ...

@overload
def inverse(north: ArrayLike, east: ArrayLike, zone: Zone, *, units: Optional[str] = ...,
            height: None = ..., errors: str = ..., threads: Optional[int] = ...) -> Position: ...
@overload
def inverse(north: ArrayLike, east: ArrayLike, zone: Zone, *, units: Optional[str] = ...,
            height: ArrayLike, errors: str = ..., threads: Optional[int] = ...) -> PositionWithHeight: ...

def zone_at(lat: ArrayLike, lon: ArrayLike, *, threads: Optional[int] = ...) -> Any: ...

def zones() -> list[dict[str, Any]]: ...
